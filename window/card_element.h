// A card on the board: a picture element that a player can also reach and pick from the keyboard.
// The card takes the focus by Tab and Shift+Tab only, never by a click, so a mouse player's focus
// stays where it was (on the retire button). On a focused card space or Enter picks it, once per
// key press, and the arrow keys ask the window to move the focus around the ring. A frame over
// the picture's edge shows which card has the focus, only while it has it.
#pragma once

#include "window/picture_element.h"

namespace vesk {

class CardElement : public PictureElement {
    Q_OBJECT

  public:
    explicit CardElement(QWidget* parent);

    // Picks the card as a click would (the keys and the accessible press action come here); a
    // removed card is not picked.
    void press();

  signals:
    // An arrow key on the focused card: +1 for the next card around the ring, -1 for the previous.
    void stepRequested(int direction);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace vesk
