// What the rules may do to the window, to time and to the life of the program.
//
// The rules never draw, decode pictures, run timers or talk to the toolkit. They address the
// window's elements by name through this interface; the front ends (the Qt window, the browser
// page) carry the operations out, and the tests carry them out on a recorder. Every operation takes
// effect at once, returns nothing (but the random number) and cannot fail.
#pragma once

#include <string_view>

namespace vesk {

// Board positions (the index of a card, imgFace(p)) and face values (the index of a face
// picture, imgReverse(v)) are both whole numbers 0 to 9.
inline constexpr int kCardCount = 10;

// The two labels the rules write to: Label1 counts the completed turns, Label3 comments on them.
enum class LabelId { Label1, Label3 };

// tmrReverse turns a missed pair back, tmrErase removes a found pair, each one interval after it
// is enabled (the intervals belong to the window's description of the two timers).
enum class TimerId { tmrReverse, tmrErase };

// The two halves of the large reveal of a found pair: imgUp above, imgDown directly below.
enum class RevealId { imgUp, imgDown };

class Board {
  public:
    virtual ~Board() = default;

    // imgFace(pos) shows the face picture of `value`, imgReverse(value): the card lies face up.
    virtual void showFace(int pos, int value) = 0;

    // imgFace(pos) shows the back picture, imgVesk, again: the card lies face down.
    virtual void showBack(int pos) = 0;

    // A hidden card is neither drawn nor clickable; a shown one is both.
    virtual void setCardVisible(int pos, bool visible) = 0;

    // The reveal half shows face picture `value`, scaled to its own size.
    virtual void showReveal(RevealId half, int value) = 0;

    virtual void setRevealVisible(RevealId half, bool visible) = 0;

    // The label shows `text` (UTF-8) in place of what it showed.
    virtual void setCaption(LabelId label, std::string_view text) = 0;

    // Enabled: the timer fires one interval from now and every interval after, until disabled.
    virtual void setTimerEnabled(TimerId timer, bool enabled) = 0;

    // A modal box titled "Vesk" with `text` (UTF-8), an OK button and no icon; returns once the
    // player has dismissed it.
    virtual void showMessage(std::string_view text) = 0;

    // Closes the window and ends the program at once: no further event of any element, pending
    // timers included, reaches the rules. The rules return straight after calling it.
    virtual void endProgram() = 0;

    // Seeds the pseudo-random source from the clock.
    virtual void seedRandom() = 0;

    // The next number of the pseudo-random sequence, 0 <= r < 1, in single precision.
    virtual float nextRandom() = 0;

    // What has just happened, told straight after the operations above that show it and before
    // the counter and the comment are written, so that it can be put into words for a screen
    // reader. They change nothing on the board.

    // The turn just closed on two cards that are not a pair, showing face values `firstValue`
    // (the turn's first pick) and `secondValue`; tmrReverse now waits to turn them back.
    virtual void turnMissed(int firstValue, int secondValue) = 0;

    // The turn just closed on a pair: the reveal shows its word, `upperValue` (5 to 9) above its
    // partner `lowerValue`, and tmrErase now waits to remove it.
    virtual void pairFound(int upperValue, int lowerValue) = 0;

    // The pair on cards `firstPos` (the turn's first pick) and `secondPos`, whose word the reveal
    // showed with `upperValue` above `lowerValue`, has just left the board with the reveal, after
    // `turns` completed turns. Told before the last pair's message.
    virtual void pairRemoved(int firstPos, int secondPos, int upperValue, int lowerValue,
                             int turns) = 0;
};

}  // namespace vesk
