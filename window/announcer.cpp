#include "window/announcer.h"

#ifdef Q_OS_WIN
#include <QCoreApplication>
#include <QWindow>

#include "window/uia_notification.h"
#endif

namespace vesk {

Announcer::Announcer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("announcer"));
    setGeometry(0, 0, 0, 0);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void Announcer::announce(const QString& text) {
    last_ = text;
    // The name first, then the notification appears: the reader reads it as it shows up.
    hide();
    setAccessibleName(last_);
    show();
#ifdef Q_OS_WIN
    // Qt 6.4 tells a Windows reader nothing of the above: the game's window raises the words.
    if (const QWindow* game = window()->windowHandle()) {
        uia::raiseNotification(uia::systemFunctions(), reinterpret_cast<HWND>(game->winId()),
                               last_.toStdWString(),
                               QCoreApplication::applicationName().toStdWString());
    }
#endif
    emit announced(last_);
}

}  // namespace vesk
