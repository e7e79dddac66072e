// What the game may look like after a stream of real input, as the rules have it.
//
// The storm cannot see when the program handles its input nor when a timer fires, and it does not
// know the faces it has not seen. So it keeps every game state the input could have led to: one
// hypothesis per way the timers could have fallen between the input events, per reading of a
// press that may or may not have been the second half of a double-click, and per outcome (pair or
// miss) of a turn closed on cards it had not both seen. What the screen then shows weeds them out:
// the faces seen must fit some deal, the board after a burst must be one that some hypothesis
// shows, and after a quiet period the board must be the resting state of one of them. None left
// means the program did something no order of events allows.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <vector>

#include "oracle.h"

namespace vesk::storm {

using namespace vesk::oracle;  // the window's places, by their plain names

// The face value seen at each board position, -1 while unseen.
using Knowledge = std::array<int, kCards>;

inline constexpr std::uint16_t kAllCards = (1u << kCards) - 1;

// What the last closed turn still waits for: its flip-back, its removal, or nothing.
enum class Waiting : std::uint8_t { None, FlipBack, Removal };

// Whether a left press ends a double-click (which picks nothing more: the first press made the
// pick): certainly not, certainly, or either, when the timing or the pointer's path leaves it open.
enum class DoubleClick : std::uint8_t { No, Maybe, Yes };

// Where the keyboard focus is, when not on a card (0 to 9): the retire button, as at start.
inline constexpr std::int8_t kOnButton = -1;

// The keys that move the focus. Tab and Shift+Tab walk round the ring as drawn, clockwise from the
// top-left card, and on to the button, round and round; the arrows go round the ring (from the
// button they go as Tab and Shift+Tab do). Removed cards are passed over.
enum class FocusKey : std::uint8_t { Tab, BackTab, Next, Previous };

// What a left press lands on, when not a card (0 to 9).
inline constexpr std::int8_t kOnNothing = -1;  // the window, a label, a removed card's place
inline constexpr std::int8_t kOnReveal = -2;   // the found pair shown large

struct Hypothesis {
    std::uint16_t gone = 0;  // removed cards, one bit per position
    std::int8_t open = -1;   // the first pick of the open turn, face up
    Waiting waiting = Waiting::None;
    std::int8_t first = -1;  // the closed turn that waits for its timer, -1 when none waits
    std::int8_t second = -1;
    bool completed = false;            // the fifth pair is gone: the closing box is up
    std::int8_t pressed = kOnNothing;  // what the left press in progress went to
    bool pressEndsDoubleClick = false;
    // Pairs of positions (see pairBit) assumed to hold the two halves of a word, or not to.
    std::uint64_t same = 0;
    std::uint64_t differ = 0;
    // The keyboard focus; a removed card hands it on to the next card, or to the button.
    std::int8_t focus = kOnButton;

    friend auto operator<=>(const Hypothesis&, const Hypothesis&) = default;

    int cardsLeft() const;  // on the board and not about to be removed
    std::string describe() const;
};

// The bit of the unordered pair {i, j}, i != j, in Hypothesis::same and differ.
std::uint64_t pairBit(int i, int j);

// A board as seen on the screen: each place face down, face up, bare (removed) or hidden under
// the reveal; and whether the reveal is shown.
enum class Seen : std::uint8_t { Back, Face, Gone, Hidden };
struct SeenBoard {
    std::array<Seen, kCards> cards{};
    bool reveal = false;
    std::int8_t framed = kOnButton;  // the card drawn with the focus frame, if any
};

class PossibleGames {
  public:
    // The dealt board: ten cards face down, nothing known.
    PossibleGames();

    const std::vector<Hypothesis>& hypotheses() const { return hypotheses_; }
    const Knowledge& knowledge() const { return knowledge_; }

    // A left button press at client pixel (x, y) and its release. Before either, any waiting
    // flip-back or removal may have been carried out by its timer.
    void leftPress(int x, int y, DoubleClick doubleClick);
    void leftRelease(int x, int y);

    // Every timer has fired: no turn waits any more (after a quiet period).
    void timersFired();

    // A key that moves the focus, or space or Enter on a focused card (which picks it as a click
    // does, under the reveal too). Before either, any waiting turn may have been carried out by
    // its timer. Space and Enter are only for when focusSurelyOnCard(): on the button they retire.
    void moveFocus(FocusKey key);
    void pressFocused();
    bool focusSurelyOnCard() const;
    bool focusSurelyOnButton() const;
    // A board at rest shows the frame on `framed` (kOnButton: on no card): keeps the hypotheses
    // with the focus there; false if none has it (and then keeps them all).
    bool keepFocus(std::int8_t framed);

    // Faces seen: drops the hypotheses that no deal showing them fits. False if none is left.
    bool learn(const Knowledge& knowledge);
    // Cards seen removed (even while the program may still be working through older input):
    // drops the hypotheses in which any of them stays on the board, and takes a waiting removal
    // seen done for done. False if none is left.
    bool sawGone(std::uint16_t gone);
    // A board at rest: every timer has fired, `gone` are removed, `open` (-1: none) is the only
    // face up. Keeps the hypotheses that end so; false if none does (and then keeps them all).
    bool settleTo(std::uint16_t gone, int open);
    // Once the timers have had their time: keeps the hypotheses in which the game was (or was
    // not) completed; false if none is left.
    bool keepCompleted(bool completed);

    // Whether some hypothesis shows `board`, with the turn it waits for carried out or not yet;
    // the frame included: on the focused card, or on none when the button has the focus or the
    // focused card lies under the reveal.
    bool mayShow(const SeenBoard& board) const;

    // Some hypothesis has completed the game or has its last pair waiting for removal: the closing
    // box may come without further input.
    bool completionPossible() const;
    bool completionCertain() const;
    // The fewest cards any hypothesis has left on the board, not counting a pair about to go.
    // Fewer picks than this cannot complete the game.
    int fewestCardsLeft() const;
    std::uint16_t possiblyOnBoard() const;
    std::uint16_t surelyGone() const;
    // The state every hypothesis agrees on, if they do (pair assumptions aside).
    bool agreed(Hypothesis& state) const;

    std::string describe(std::size_t limit = 6) const;

  private:
    void timersMayFire();
    void pick(Hypothesis h, int pos, std::vector<Hypothesis>& out) const;
    int knownMatch(const Hypothesis& h, int a, int b) const;  // 1 pair, 0 miss, -1 unknown
    bool consistent(const Hypothesis& h) const;
    void replace(std::vector<Hypothesis> next);

    std::vector<Hypothesis> hypotheses_;
    Knowledge knowledge_;
};

// Carries out a waiting flip-back or removal, as its timer does.
void resolveWaiting(Hypothesis& h);

}  // namespace vesk::storm
