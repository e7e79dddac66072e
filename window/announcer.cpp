#include "window/announcer.h"

namespace vesk {

Announcer::Announcer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("announcer"));
    setGeometry(0, 0, 0, 0);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void Announcer::add(const QString& phrase) {
    pending_.append(phrase);
}

void Announcer::flush() {
    if (pending_.isEmpty()) {
        return;
    }
    last_ = pending_.join(QStringLiteral("、"));
    pending_.clear();
    // The name first, then the notification appears: the reader reads it as it shows up.
    hide();
    setAccessibleName(last_);
    show();
    emit announced(last_);
}

void Announcer::discard() {
    pending_.clear();
}

}  // namespace vesk
