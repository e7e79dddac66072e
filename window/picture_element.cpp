#include "window/picture_element.h"

#include <QMouseEvent>
#include <QPainter>

namespace vesk {

PictureElement::PictureElement(bool stretch, QWidget* parent) : QWidget(parent), stretch_(stretch) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureElement::setPicture(const QPixmap& picture) {
    if (picture.cacheKey() == picture_.cacheKey()) {
        return;
    }
    picture_ = picture;
    scaled_ = QPixmap();
    if (!stretch_) {
        resize(picture_.deviceIndependentSize().toSize());
    }
    update();
}

const QPixmap& PictureElement::shown() {
    if (!stretch_ || picture_.isNull()) {
        return picture_;
    }
    const QSize target = size() * devicePixelRatioF();
    if (scaled_.isNull() || scaled_.size() != target) {
        scaled_ = picture_.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaled_.setDevicePixelRatio(devicePixelRatioF());
    }
    return scaled_;
}

void PictureElement::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, shown());
}

void PictureElement::mousePressEvent(QMouseEvent* event) {
    if (!clickable_ || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pressed_ = true;
}

void PictureElement::mouseReleaseEvent(QMouseEvent* event) {
    if (!clickable_ || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const bool click = pressed_ && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click) {
        emit clicked();
    }
}

// The second press of a double-click picks nothing: the first press already made the pick.
void PictureElement::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!clickable_) {
        event->ignore();
        return;
    }
    pressed_ = false;
}

}  // namespace vesk
