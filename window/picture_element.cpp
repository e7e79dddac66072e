#include "window/picture_element.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>

namespace vesk {

PictureElement::PictureElement(bool stretch, QWidget* parent) : QWidget(parent), stretch_(stretch) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureElement::setPicture(const QPixmap& picture) {
    if (pendingFile_.isEmpty() && picture.cacheKey() == picture_.cacheKey()) {
        return;
    }
    pendingFile_.clear();
    picture_ = picture;
    scaled_ = QPixmap();
    if (!stretch_) {
        resize(picture_.deviceIndependentSize().toSize());
    }
    update();
}

void PictureElement::setPictureFile(const QString& file) {
    if (!stretch_) {
        setPicture(QPixmap(file));
        return;
    }
    pendingFile_ = file;
    picture_ = QPixmap();
    scaled_ = QPixmap();
    update();
}

const QPixmap& PictureElement::picture() const {
    if (!pendingFile_.isEmpty()) {
        picture_ = QPixmap(pendingFile_);
        pendingFile_.clear();
    }
    return picture_;
}

const QPixmap& PictureElement::shown() {
    const QPixmap& source = picture();
    if (!stretch_ || source.isNull()) {
        return source;
    }
    const qreal ratio = devicePixelRatioF();
    const QSize target = size() * ratio;
    if (!scaled_.isNull() && scaled_.size() == target) {
        return scaled_;
    }
    const QString key = sharesScaled_ ? QStringLiteral("vesk/scaled/%1/%2x%3@%4")
                                            .arg(source.cacheKey())
                                            .arg(target.width())
                                            .arg(target.height())
                                            .arg(ratio)
                                      : QString();
    if (key.isEmpty() || !QPixmapCache::find(key, &scaled_)) {
        scaled_ = source.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaled_.setDevicePixelRatio(ratio);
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
