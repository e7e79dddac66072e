#include "window/announcer.h"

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
    emit announced(last_);
}

}  // namespace vesk
