/*
 * The board's card: a picture that Tab can reach, which turns Space, Return, Enter or press() into
 * clicked() only while it is shown, and turns the arrow keys into stepRequested(+1 or -1). While
 * it has the focus it draws a frame over its picture, and each change of focus repaints it so the
 * frame appears or goes.
 */
#include "window/card_element.h"

#include <QKeyEvent>
#include <QPainter>

#include "view/element_table.h"

namespace vesk {

CardElement::CardElement(QWidget* parent) : PictureElement(true, parent) {
    setFocusPolicy(Qt::TabFocus);
    setClickable(true);
    setSharesScaledCopies(true);
}

void CardElement::press() {
    // A card that has left the board is not picked (the game refuses it as well).
    if (isVisible()) {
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
    const Rgb dark = kFocusFrame.darkColor;
    const Rgb light = kFocusFrame.lightColor;
    // One-pixel rings inset by i, dark outside and light within: with dark 2 and light 1, rings 0
    // and 1 are dark and ring 2 is light.
    for (int i = 0; i < kFocusFrame.dark + kFocusFrame.light; ++i) {
        painter.setPen(i < kFocusFrame.dark ? QColor(dark.r, dark.g, dark.b)
                                            : QColor(light.r, light.g, light.b));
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
        // Any other key, Tab among them, goes to the picture element's own handling, not accepted
        // here.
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
