// The judge is what fails the program in the storm: each of its checks must fail a board the
// game must never show, and let the boards it can show pass. The boards are written by hand, as
// the board reader would give them.

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "judge.h"

namespace vesk::storm {
namespace {

// A board with every card face down, no reveal.
BoardView dealt() {
    BoardView v;
    for (CardView& c : v.cards) {
        c.look = Look::Back;
    }
    return v;
}

BoardView with(BoardView v, std::initializer_list<std::pair<int, int>> faces,
               std::initializer_list<int> gone = {}, std::optional<int> reveal = std::nullopt) {
    for (const auto& [pos, value] : faces) {
        v.cards[pos].look = Look::Face;
        v.cards[pos].value = value;
    }
    for (int pos : gone) {
        v.cards[pos].look = Look::Gone;
    }
    if (reveal) {
        v.revealShown = true;
        v.revealPair = *reveal;
    }
    return v;
}

// The failure `take` reports for `v`, "" if it lets it pass.
std::string verdict(Judge& judge, const BoardView& v) {
    try {
        judge.take(v);
        return "";
    } catch (const GameFailure& e) {
        return e.what();
    }
}

TEST(Judge, LetsPassTheBoardsOfAGameAsItGoes) {
    Judge judge;
    const BoardView boards[] = {
        dealt(),
        with(dealt(), {{0, 3}}),                 // a first pick
        with(dealt(), {{0, 3}, {1, 4}}),         // a miss, both up
        with(dealt(), {{1, 4}, {6, 9}}, {}, 9),  // a pair shown large, its cards still up
        with(dealt(), {}, {1, 6}),               // the pair removed
        with(dealt(), {{0, 3}}, {1, 6}),         // the next first pick
    };
    for (const BoardView& v : boards) {
        EXPECT_EQ(verdict(judge, v), "") << v.describe();
    }
    EXPECT_EQ(judge.known()[0], 3);
    EXPECT_EQ(judge.known()[6], 9);
    EXPECT_EQ(judge.everGone(), (1u << 1) | (1u << 6));
}

TEST(Judge, RejectsABoardTheGameMustNeverShow) {
    struct Case {
        const char* what;
        std::vector<BoardView> before;  // taken first, each must pass
        BoardView board;
        const char* expected;  // part of the failure
    };
    BoardView unreadable = dealt();
    unreadable.cards[4].look = Look::Other;
    BoardView unreadableReveal = with(dealt(), {{2, 8}});
    unreadableReveal.revealShown = true;
    const Case cases[] = {
        {"three faces up", {}, with(dealt(), {{0, 1}, {1, 2}, {2, 3}}), "3 faces are up at once"},
        {"a pair up without its reveal",
         {},
         with(dealt(), {{3, 2}, {7, 7}}),
         "a pair is up without being shown large"},
        {"a removed card back on the board",
         {with(dealt(), {{0, 1}, {5, 6}}, {}, 6), with(dealt(), {}, {0, 5})},
         with(dealt(), {}, {5}),
         "card 0 is back on the board after its removal"},
        {"a removed card's partner left on the board",
         {with(dealt(), {{0, 1}}), with(dealt(), {{5, 6}})},
         with(dealt(), {}, {0, 2}),
         "was removed and its partner, card 5, is still on the board"},
        {"an odd number gone", {}, with(dealt(), {}, {0, 5, 7}), "an odd number of cards is gone"},
        {"a place that shows no card", {}, unreadable, "card 4 shows neither"},
        {"a reveal that shows no word", {}, unreadableReveal, "the reveal shows no word"},
        {"a face of another colour beside the reveal",
         {},
         with(dealt(), {{2, 4}}, {}, 8),
         "a face of another colour is up"},
        {"a place that changes its face",
         {with(dealt(), {{0, 1}})},
         with(dealt(), {{0, 2}}),
         "card 0 showed face 1 before and shows face 2 now"},
        {"one face on two places",
         {with(dealt(), {{0, 1}})},
         with(dealt(), {{3, 1}}),
         "face 1 was seen on cards 0 and 3"},
    };
    for (const Case& c : cases) {
        Judge judge;
        for (const BoardView& v : c.before) {
            ASSERT_EQ(verdict(judge, v), "") << c.what << ": " << v.describe();
        }
        const std::string failure = verdict(judge, c.board);
        EXPECT_NE(failure.find(c.expected), std::string::npos)
            << c.what << ": got \"" << failure << "\"";
    }
}

TEST(DelayWatch, AFaceMayStayItsDelayAndNoLonger) {
    const auto t0 = Clock::now();
    const BoardView miss = with(dealt(), {{0, 1}, {1, 2}});
    const BoardView reveal = with(dealt(), {{0, 1}, {5, 6}}, {}, 6);
    struct Case {
        const char* what;
        BoardView board;
        Millis lookedAt;
        bool fails;
    };
    const Case cases[] = {
        {"a miss within its delay", miss, 1100ms, false},
        {"a miss that outstays its delay", miss, 1300ms, true},
        {"a pair shown within its delay", reveal, 1600ms, false},
        {"a pair shown past its delay", reveal, 1800ms, true},
    };
    for (const Case& c : cases) {
        DelayWatch watch;
        EXPECT_FALSE(watch.atRest(c.board, t0, t0)) << c.what;
        bool failed = false;
        try {
            watch.atRest(c.board, t0 + c.lookedAt, t0 + c.lookedAt);
        } catch (const GameFailure& e) {
            failed = true;
            EXPECT_NE(std::string(e.what()).find("without input, longer than the delay"),
                      std::string::npos)
                << e.what();
        }
        EXPECT_EQ(failed, c.fails) << c.what;
    }
    // At rest (one face up at most, no reveal), whatever the time: nothing waits.
    EXPECT_TRUE(DelayWatch().atRest(with(dealt(), {{0, 1}}), t0, t0 + 5s));
    // What waits is timed from when it was first seen, not from each look.
    DelayWatch watch;
    EXPECT_FALSE(watch.atRest(miss, t0, t0));
    EXPECT_FALSE(watch.atRest(miss, t0 + 600ms, t0 + 700ms));
    EXPECT_THROW(watch.atRest(miss, t0 + 1200ms, t0 + 1300ms), GameFailure);
}

}  // namespace
}  // namespace vesk::storm
