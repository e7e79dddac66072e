/*
 * Shows one Picture in a widget and turns a left press and release on it into a clicked signal.
 * setPicture swaps the picture and empties the kept copy, and paintEvent draws whatever shown()
 * returns. shown() rebuilds that copy only when the pixel size or the screen ratio has changed,
 * taking it from Picture::at or, for elements that share copies, from QPixmapCache. pressed_
 * carries a press through to its release.
 */
#include "window/picture_element.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>

namespace vesk {

PictureElement::PictureElement(bool stretch, QWidget* parent) : QWidget(parent), stretch_(stretch) {
    // Tells Qt that each paint covers every pixel, so Qt skips clearing the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureElement::setPicture(const Picture& picture) {
    // An equal key means the same shared picture, so a repeated call keeps the scaled copy and
    // schedules no repaint.
    if (picture.key() == picture_.key()) {
        return;
    }
    picture_ = picture;
    // Emptying the copy makes the next paint build one for the new picture.
    scaled_ = QPixmap();
    if (!stretch_) {
        resize(picture_.size());
    }
    update();
}

// Device pixels: a stretched element fills its rectangle, any other shows the picture's own size.
QSize PictureElement::shownSize() const {
    // For example, an unstretched 134 x 146 picture on a screen of ratio 2 gives 268 x 292.
    return (stretch_ ? size() : picture_.size()) * devicePixelRatioF();
}

const QPixmap& PictureElement::shown() {
    const qreal ratio = devicePixelRatioF();
    const QSize target = shownSize();
    // Both the pixel size and the ratio must match. A stretched element that is resized, or a
    // window moved to a screen of another ratio, gets a new copy.
    if (picture_.isNull() ||
        (!scaled_.isNull() && scaled_.size() == target && scaled_.devicePixelRatio() == ratio)) {
        return scaled_;
    }
    // The key holds the picture, the size and the ratio, so elements reuse one another's copy only
    // when all three agree.
    const QString key = sharesScaled_ ? QStringLiteral("vesk/scaled/%1/%2x%3@%4")
                                            .arg(picture_.key())
                                            .arg(target.width())
                                            .arg(target.height())
                                            .arg(ratio)
                                      : QString();
    if (key.isEmpty() || !QPixmapCache::find(key, &scaled_)) {
        scaled_ = picture_.at(target, ratio);
        if (!key.isEmpty()) {
            QPixmapCache::insert(key, scaled_);
        }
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
    // A release counts only after a press on this element and only inside it, so dragging out
    // before letting go cancels the click.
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
