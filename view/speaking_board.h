// The game as both front ends play it: the rules' GameState, and the rules' board in words.
//
// Every operation the rules make on the board reaches the front end's Display together with what
// a screen reader is to be shown of it (an element's accessible name), and what one event changed
// is handed over afterwards as one announcement. Which phrase goes with which operation is
// decided here, once: the Qt window and the browser page only display what they are handed.
// Plain C++, no toolkit.
//
// It is also the one that decides which event may reach the rules: a pick of a card still on the
// board, a tick of a running timer, nothing once the game is over. A front end guards its own
// door as well, but keeps no copy of these: it asks the speaking board.
//
// The one thing a front end does that the other does not is the page's new deal (newDeal()):
// a page cannot end its program, so once the game is over it offers another one in place.
#pragma once

#include <bitset>
#include <string_view>

#include "rules/board.h"
#include "rules/game.h"
#include "view/phrases.h"

namespace vesk {

// A front end's board: it shows what it is handed and chooses no words. `name` is always the
// element's accessible name from now on.
class Display {
  public:
    virtual ~Display() = default;

    // Card `pos` shows face picture `value` (turned face up).
    virtual void showFace(int pos, int value, std::string_view name) = 0;
    // Card `pos` shows the back picture (turned face down).
    virtual void showBack(int pos, std::string_view name) = 0;
    // A hidden card is neither drawn nor clickable; a shown one is both.
    virtual void setCardVisible(int pos, bool visible, std::string_view name) = 0;
    virtual void showReveal(RevealId half, int value, std::string_view name) = 0;
    // The reveal half shows no face again, as the window starts, and is called `name`.
    virtual void clearReveal(RevealId half, std::string_view name) = 0;
    virtual void setRevealVisible(RevealId half, bool visible) = 0;
    virtual void setCaption(LabelId label, std::string_view text, std::string_view name) = 0;
    virtual void setTimerEnabled(TimerId timer, bool enabled) = 0;
    // As Board::showMessage; nothing is announced behind the box.
    virtual void showMessage(std::string_view text) = 0;
    virtual void endProgram() = 0;
    virtual void seedRandom() = 0;
    virtual float nextRandom() = 0;

    // What one event changed on the board, in words, for a screen reader to say now.
    virtual void announce(std::string_view text) = 0;
    // Whether the keyboard's focus is on card `pos`; asked just before the card leaves the board.
    virtual bool cardHasFocus(int pos) = 0;
    // Card `from`, which had the keyboard's focus, has left the board: the focus goes to card
    // `to`, or to the retire button when `to` is -1 (no card is left). Told once the event has
    // taken every card it removes, and before a message box.
    virtual void passFocus(int from, int to) = 0;
};

class SpeakingBoard final : public Board {
  public:
    explicit SpeakingBoard(Display& display) : display_(display) {}

    // The deal, on a board as the window starts it. What everyone sees at start is
    // not news: nothing is announced.
    void load();
    // The page's new deal once a game is over: every element is put back as the window starts
    // (names included), then the cards are dealt again.
    void newDeal();

    // A card picked, a timer fired, the retire button: each runs its rule operation, then hands
    // on the focus of a card that left the board and announces what changed. Refused, with
    // nothing shown or said, once the game is over, and for a pick of a position that holds no
    // card on the board or a tick of a timer that is not running.
    void pick(int pos);
    void timerFired(TimerId timer);
    void retire();

    // The front end has ended the program itself (its window was closed): the timers stop and
    // no further event reaches the rules.
    void stop();
    // The game is over: its last message has been shown (or the window was closed). Both timers
    // are stopped then, and every event after is refused.
    bool ended() const { return ended_; }
    bool onBoard(int pos) const;
    bool timerRunning(TimerId timer) const;
    const GameState& state() const { return state_; }

    // The card still on the board that comes next after card `from` in `direction` (+1
    // clockwise, -1 counter-clockwise) round the ring; -1 when no other card is left.
    int nextOnBoard(int from, int direction) const;
    // The first card still on the board round the ring; -1 when none is.
    int firstOnBoard() const;

    // Board, for the rules.
    void showFace(int pos, int value) override;
    void showBack(int pos) override;
    void setCardVisible(int pos, bool visible) override;
    void showReveal(RevealId half, int value) override;
    void setRevealVisible(RevealId half, bool visible) override;
    void setCaption(LabelId label, std::string_view text) override;
    void setTimerEnabled(TimerId timer, bool enabled) override;
    void showMessage(std::string_view text) override;
    void endProgram() override;
    void seedRandom() override;
    float nextRandom() override;
    void turnMissed(int firstValue, int secondValue) override;
    void pairFound(int upperValue, int lowerValue) override;
    void pairRemoved(int firstPos, int secondPos, int upperValue, int lowerValue,
                     int turns) override;

  private:
    template <typename Op>
    void deliver(Op op);
    // Hands on the focus of a card that has left the board since the last time.
    void passFocusOn();
    // The game is over: the timers stop and nothing reaches the rules any more.
    void finish();

    Display& display_;
    GameState state_;
    phrases::Announcement announcement_;
    std::bitset<kCardCount> onBoard_{(1u << kCardCount) - 1};
    std::bitset<2> running_;  // by TimerId
    int focusLeft_ = -1;      // a card that had the focus and has left the board, until handed on
    bool ended_ = false;
};

}  // namespace vesk
