#include "window/announcer.h"

namespace vesk {

Announcer::Announcer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("announcer"));
    setGeometry(0, 0, 0, 0);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void Announcer::add(std::string phrase) {
    pending_.add(std::move(phrase));
}

void Announcer::flush() {
    if (pending_.empty()) {
        return;
    }
    last_ = QString::fromStdString(pending_.take());
    // The name first, then the notification appears: the reader reads it as it shows up.
    hide();
    setAccessibleName(last_);
    show();
    emit announced(last_);
}

void Announcer::discard() {
    pending_.discard();
}

}  // namespace vesk
