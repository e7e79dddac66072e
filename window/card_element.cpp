#include "window/card_element.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

namespace vesk {

namespace {

// The focus frame: a dark band outside and a light one inside, so that it stands out on the back
// and on every face colour alike.
constexpr int kFrameDark = 2;
constexpr int kFrameLight = 2;
constexpr QColor kFrameDarkColor{0, 0, 0};
constexpr QColor kFrameLightColor{255, 255, 255};

}  // namespace

CardElement::CardElement(QWidget* parent) : PictureElement(true, parent) {
    setFocusPolicy(Qt::TabFocus);
    setClickable(true);
    setSharesScaledCopies(true);
}

void CardElement::press() {
    if (isVisible() && QApplication::activeModalWidget() == nullptr) {
        emit clicked();
    }
}

void CardElement::paintEvent(QPaintEvent* event) {
    PictureElement::paintEvent(event);
    if (!hasFocus()) {
        return;
    }
    QPainter painter(this);
    const QRect r = rect();
    for (int i = 0; i < kFrameDark + kFrameLight; ++i) {
        painter.setPen(i < kFrameDark ? kFrameDarkColor : kFrameLightColor);
        painter.drawRect(r.adjusted(i, i, -1 - i, -1 - i));
    }
}

void CardElement::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Holding the key down picks once: the repeats are swallowed.
            if (!event->isAutoRepeat()) {
                press();
            }
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            emit stepRequested(+1);
            break;
        case Qt::Key_Left:
        case Qt::Key_Up:
            emit stepRequested(-1);
            break;
        default:
            PictureElement::keyPressEvent(event);
            return;
    }
    event->accept();
}

void CardElement::focusInEvent(QFocusEvent* event) {
    PictureElement::focusInEvent(event);
    update();
}

void CardElement::focusOutEvent(QFocusEvent* event) {
    PictureElement::focusOutEvent(event);
    update();
}

}  // namespace vesk
