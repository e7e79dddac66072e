// The storm's model of the game is its oracle: if it allowed too much, the storm would pass a
// faulty program; if it allowed too little, it would fail a correct one. These tests pin down what
// it allows for input whose effect the rules fix, and where timing leaves the outcome open.

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <utility>

#include "model.h"

namespace vesk::storm {
namespace {

// A deal with every face known: the card at position p shows face p, so the pairs are p, p + 5.
Knowledge openDeal() {
    Knowledge k;
    for (int pos = 0; pos < kCards; ++pos) {
        k[pos] = pos;
    }
    return k;
}

std::pair<int, int> centre(int pos) {
    const Rect& r = kCardRects[pos];
    return {r.x + r.w / 2, r.y + r.h / 2};
}

void press(PossibleGames& m, std::pair<int, int> at, DoubleClick reading = DoubleClick::No) {
    m.leftPress(at.first, at.second, reading);
    m.leftRelease(at.first, at.second);
}

void pick(PossibleGames& m, int pos) {
    press(m, centre(pos));
}

std::uint16_t mask(std::initializer_list<int> positions) {
    std::uint16_t bits = 0;
    for (int pos : positions) {
        bits |= static_cast<std::uint16_t>(1u << pos);
    }
    return bits;
}

// Every (gone, open) the model allows once all timers have fired.
std::set<std::pair<std::uint16_t, int>> restingStates(PossibleGames m) {
    m.timersFired();
    std::set<std::pair<std::uint16_t, int>> states;
    for (const Hypothesis& h : m.hypotheses()) {
        states.insert({h.gone, h.open});
    }
    return states;
}

TEST(StormModel, KnownFacesLeaveOneWayForEachSequenceOfPicks) {
    struct Case {
        const char* what;
        std::initializer_list<int> picks;
        std::uint16_t gone;
        int open;
    };
    const Case cases[] = {
        {"a first pick stays up", {0}, 0, 0},
        {"a miss turns back", {0, 1}, 0, -1},
        {"a pair leaves the board", {0, 5}, mask({0, 5}), -1},
        {"a pick during a miss's delay turns it back and opens a turn", {0, 1, 2}, 0, 2},
        {"a pick on a card of the waiting pair only removes it", {0, 5, 0}, mask({0, 5}), -1},
        {"a pick after a pair opens the next turn", {0, 5, 3}, mask({0, 5}), 3},
        {"a removed card's place picks nothing", {0, 5, 0, 0}, mask({0, 5}), -1},
        {"two pairs in a row", {3, 8, 4, 9}, mask({3, 8, 4, 9}), -1},
    };
    for (const Case& c : cases) {
        PossibleGames m;
        ASSERT_TRUE(m.learn(openDeal()));
        for (int pos : c.picks) {
            pick(m, pos);
        }
        const std::set<std::pair<std::uint16_t, int>> expected{{c.gone, c.open}};
        EXPECT_EQ(restingStates(m), expected) << c.what;
    }
}

TEST(StormModel, TheOpenCardClickedAgainKeepsTheTurnOpen) {
    PossibleGames m;
    ASSERT_TRUE(m.learn(openDeal()));
    pick(m, 3);
    press(m, centre(3), DoubleClick::No);  // a second pick, not a double-click
    pick(m, 8);
    EXPECT_EQ(restingStates(m), (std::set<std::pair<std::uint16_t, int>>{{mask({3, 8}), -1}}));
}

TEST(StormModel, TheRevealTakesClicksOnlyWhileItIsShown) {
    // After a pair, the reveal lies over card 1 and over the leftmost column of card 9. A click
    // there either hits the reveal (nothing happens) or, if the removal's timer came first, the
    // card below. One column further right it always hits card 9.
    struct Case {
        const char* what;
        std::pair<int, int> at;
        std::set<std::pair<std::uint16_t, int>> allowed;
    };
    const Case cases[] = {
        {"card 1, under the reveal", centre(1), {{mask({0, 5}), -1}, {mask({0, 5}), 1}}},
        {"card 9, its first column", {384, 300}, {{mask({0, 5}), -1}, {mask({0, 5}), 9}}},
        {"card 9, its second column", {385, 300}, {{mask({0, 5}), 9}}},
        {"card 3, beside the reveal", centre(3), {{mask({0, 5}), 3}}},
    };
    for (const Case& c : cases) {
        PossibleGames m;
        ASSERT_TRUE(m.learn(openDeal()));
        pick(m, 0);
        pick(m, 5);
        press(m, c.at);
        EXPECT_EQ(restingStates(m), c.allowed) << c.what;
    }
}

TEST(StormModel, TheSecondPressOfADoubleClickPicksNothing) {
    // Card 0 is open; then card 1 twice. As two picks the second opens card 1 again after the
    // miss; as a double-click the miss only turns back.
    const std::pair<std::uint16_t, int> twoPicks{0, 1};
    const std::pair<std::uint16_t, int> onePick{0, -1};
    struct Case {
        DoubleClick reading;
        std::set<std::pair<std::uint16_t, int>> allowed;
    };
    const Case cases[] = {
        {DoubleClick::No, {twoPicks}},
        {DoubleClick::Yes, {onePick}},
        {DoubleClick::Maybe, {twoPicks, onePick}},
    };
    for (const Case& c : cases) {
        PossibleGames m;
        ASSERT_TRUE(m.learn(openDeal()));
        pick(m, 0);
        pick(m, 1);
        press(m, centre(1), c.reading);
        EXPECT_EQ(restingStates(m), c.allowed) << static_cast<int>(c.reading);
    }
}

TEST(StormModel, APressHeldWhileItsCardIsRemovedPicksNothing) {
    PossibleGames m;
    ASSERT_TRUE(m.learn(openDeal()));
    pick(m, 0);
    pick(m, 5);
    const auto [x, y] = centre(5);
    m.leftPress(x, y, DoubleClick::No);
    m.leftRelease(x, y);
    // Whether the removal came before the press, between press and release, or with the pick:
    // card 5 is gone and never opens a turn.
    EXPECT_EQ(restingStates(m), (std::set<std::pair<std::uint16_t, int>>{{mask({0, 5}), -1}}));
}

TEST(StormModel, UnseenFacesSplitATurnUntilTheyAreSeen) {
    PossibleGames m;
    pick(m, 0);
    pick(m, 1);
    EXPECT_EQ(restingStates(m),
              (std::set<std::pair<std::uint16_t, int>>{{0, -1}, {mask({0, 1}), -1}}));

    PossibleGames pair = m;
    Knowledge k;
    k.fill(-1);
    k[0] = 2;
    k[1] = 7;
    ASSERT_TRUE(pair.learn(k));
    EXPECT_EQ(restingStates(pair), (std::set<std::pair<std::uint16_t, int>>{{mask({0, 1}), -1}}));

    PossibleGames miss = m;
    k[1] = 3;
    ASSERT_TRUE(miss.learn(k));
    EXPECT_EQ(restingStates(miss), (std::set<std::pair<std::uint16_t, int>>{{0, -1}}));

    // Removed together, two cards are partners: faces that say otherwise fit no way of play.
    PossibleGames removed = m;
    ASSERT_TRUE(removed.settleTo(mask({0, 1}), -1));
    EXPECT_FALSE(removed.learn(k));
}

TEST(StormModel, AFaceWhosePartnerIsSeenElsewhereDoesNotMatch) {
    // Card 0 shows 2 and card 4 shows 7: a turn of cards 0 and 1 is a miss, whatever 1 shows.
    PossibleGames m;
    Knowledge k;
    k.fill(-1);
    k[0] = 2;
    k[4] = 7;
    ASSERT_TRUE(m.learn(k));
    pick(m, 0);
    pick(m, 1);
    EXPECT_EQ(restingStates(m), (std::set<std::pair<std::uint16_t, int>>{{0, -1}}));
}

TEST(StormModel, SeenRemovalsAreKeptAndTakenForDone) {
    PossibleGames m;
    ASSERT_TRUE(m.learn(openDeal()));
    pick(m, 2);
    pick(m, 7);
    // The pair seen gone: the removal has been carried out, with no timer left to wait for.
    ASSERT_TRUE(m.sawGone(mask({2, 7})));
    Hypothesis agreed;
    ASSERT_TRUE(m.agreed(agreed));
    EXPECT_EQ(agreed.waiting, Waiting::None);
    EXPECT_EQ(agreed.gone, mask({2, 7}));
    // Cards no pick could have removed.
    EXPECT_FALSE(m.sawGone(mask({2, 7, 3, 8})));
}

TEST(StormModel, OnlyPickingEveryCardLeftCanCompleteTheGame) {
    PossibleGames m;
    ASSERT_TRUE(m.learn(openDeal()));
    // In an order in which no pick lands under the reveal of the pair before it.
    for (int pos : {2, 7, 6, 1, 3, 8, 0, 5}) {
        pick(m, pos);
    }
    EXPECT_EQ(m.fewestCardsLeft(), 2);
    pick(m, 4);
    EXPECT_FALSE(m.completionPossible());
    pick(m, 9);
    EXPECT_EQ(m.fewestCardsLeft(), 0);
    EXPECT_TRUE(m.completionCertain());
    EXPECT_FALSE(PossibleGames(m).keepCompleted(false));
    ASSERT_TRUE(m.keepCompleted(true));
    EXPECT_EQ(m.surelyGone(), kAllCards);
}

// The focus as the window moves it: the same key script, the same place, every time.
TEST(StormModel, FocusKeysMoveTheFocusAsTheWindowDoes) {
    struct Case {
        const char* what;
        std::initializer_list<int> removedPairs;  // values v: cards v and v + 5 found first
        const char* keys;                         // T Tab, S Shift+Tab, N next arrow, P previous
        int focus;
    };
    const Case cases[] = {
        {"start: the button", {}, "", kOnButton},
        {"Tab from the button to card 1", {}, "T", 0},
        {"Tab past card 10 to the button", {}, "TTTTTTTTTTT", kOnButton},
        {"Shift+Tab from the button to card 10, left of card 1", {}, "S", 5},
        {"Shift+Tab from card 1 to the button", {}, "TS", kOnButton},
        {"Tab goes clockwise: from the right end of the top down the right side", {}, "TTTTTT", 9},
        {"the arrows go round the ring", {}, "SN", 0},
        {"and back", {}, "TP", 5},
        {"the arrows go clockwise: down the right side", {}, "TTTTTN", 9},
        {"and along the bottom from right to left", {}, "TTTTTNN", 8},
        {"an arrow on the button goes as Tab", {}, "N", 0},
        {"Tab passes over removed cards", {0}, "T", 1},
        {"an arrow passes over removed cards", {0, 1, 2, 3}, "TN", 9},
        {"the arrows go round the last two cards", {0, 1, 2, 3}, "TNN", 4},
        {"Tab from the last card to the button", {0, 1, 2, 3}, "TTT", kOnButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PossibleGames m;
        ASSERT_TRUE(m.learn(openDeal()));
        for (int v : c.removedPairs) {
            pick(m, v);
            pick(m, v + 5);
            m.timersFired();
        }
        for (const char* k = c.keys; *k != '\0'; ++k) {
            m.moveFocus(*k == 'T'   ? FocusKey::Tab
                        : *k == 'S' ? FocusKey::BackTab
                        : *k == 'N' ? FocusKey::Next
                                    : FocusKey::Previous);
        }
        ASSERT_EQ(m.hypotheses().size(), 1u) << m.describe();
        EXPECT_EQ(m.hypotheses().front().focus, c.focus) << m.describe();
    }
}

// Space or Enter on a focused card picks it, under the reveal too; a focused card that leaves
// hands the focus on round the ring, whenever its removal happens.
TEST(StormModel, KeyPicksTheFocusedCardAndTheFocusOutlivesItsRemoval) {
    PossibleGames m;
    ASSERT_TRUE(m.learn(openDeal()));
    m.moveFocus(FocusKey::Tab);  // card 1, face 0
    ASSERT_TRUE(m.focusSurelyOnCard());
    m.pressFocused();
    pick(m, 5);  // its partner: the pair waits for its removal
    // Until the timer has fired the focus may still be on card 1, or already on card 2.
    std::set<int> focus;
    for (const Hypothesis& h : m.hypotheses()) {
        focus.insert(h.focus);
    }
    m.moveFocus(FocusKey::Next);
    for (const Hypothesis& h : m.hypotheses()) {
        focus.insert(h.focus);
    }
    EXPECT_EQ(focus, (std::set<int>{0, 1, 2})) << m.describe();
    // At rest the frame tells which: the arrow came after the removal.
    m.timersFired();
    ASSERT_TRUE(m.keepFocus(2)) << m.describe();
    EXPECT_FALSE(m.keepFocus(7));
    // Card 3 is under the reveal once 3 and 8 are found, and a key picks it all the same.
    pick(m, 3);
    pick(m, 8);
    m.pressFocused();
    for (const Hypothesis& h : m.hypotheses()) {
        EXPECT_EQ(h.open, 2) << m.describe();
        EXPECT_EQ(h.gone, mask({0, 5, 3, 8})) << m.describe();
    }
}

// The frame is part of the board: on the focused card, or on none while that card is under the
// reveal or the button has the focus.
TEST(StormModel, TheFrameMustBeOnTheFocusedCard) {
    PossibleGames m;
    ASSERT_TRUE(m.learn(openDeal()));
    SeenBoard board;
    board.cards.fill(Seen::Back);
    EXPECT_TRUE(m.mayShow(board));
    board.framed = 3;
    EXPECT_FALSE(m.mayShow(board));
    m.moveFocus(FocusKey::Tab);
    m.moveFocus(FocusKey::Tab);  // card 2
    board.framed = 1;
    EXPECT_TRUE(m.mayShow(board));
    board.framed = kOnButton;
    EXPECT_FALSE(m.mayShow(board));
    // Card 2 under the reveal of 3 and 8: its frame cannot be seen.
    PossibleGames revealed;
    ASSERT_TRUE(revealed.learn(openDeal()));
    revealed.moveFocus(FocusKey::Tab);
    revealed.moveFocus(FocusKey::Tab);
    pick(revealed, 3);
    pick(revealed, 8);
    board.cards.fill(Seen::Back);
    board.cards[3] = Seen::Face;
    for (int covered : {1, 2, 7, 8}) {
        board.cards[covered] = Seen::Hidden;
    }
    board.reveal = true;
    board.framed = kOnButton;
    EXPECT_TRUE(revealed.mayShow(board));
    board.framed = 0;
    EXPECT_FALSE(revealed.mayShow(board));
}

}  // namespace
}  // namespace vesk::storm
