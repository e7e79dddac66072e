#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recording_board.h"
#include "rules/game.h"

namespace vesk::testing {
namespace {

using Log = std::vector<std::string>;

TEST(FlipBack, TurnsTheMissBackAndLeavesTheScore) {
    DealtGame g;
    g.clicks("34");
    g.board.take();
    g.reverseTimer();
    EXPECT_EQ(g.board.take(), (Log{"back 3", "back 4", "tmrReverse off"}));
    EXPECT_EQ(g.state.turns, 1);
    EXPECT_EQ(g.board.label(LabelId::Label1), "1");
    EXPECT_EQ(g.board.label(LabelId::Label3), "がんばってー。");
}

TEST(Removal, TakesThePairAndTheRevealOffTogether) {
    DealtGame g;
    g.clicks("72");
    g.board.take();
    g.eraseTimer();
    EXPECT_EQ(g.board.take(), (Log{"hide 7", "hide 2", "imgUp off", "imgDown off", "tmrErase off",
                                   "pair removed 7 2 (7/2) after 1"}));
    EXPECT_EQ(g.state.pairsLeft, 4);
    EXPECT_EQ(g.board.label(LabelId::Label1), "1");
}

TEST(Removal, OnlyTheFifthPairEndsTheGame) {
    DealtGame g("3918024567");  // pairs at positions 0-3, 1-6, 2-8, 4-7, 5-9
    const char* pairs[] = {"03", "16", "82", "47"};
    for (const char* pair : pairs) {
        g.clicks(pair);
        g.eraseTimer();
        EXPECT_TRUE(g.board.messages.empty());
        EXPECT_FALSE(g.board.ended);
    }
    g.clicks("59");
    g.board.take();
    g.eraseTimer();
    EXPECT_EQ(g.board.take(),
              (Log{"hide 5", "hide 9", "imgUp off", "imgDown off", "tmrErase off",
                   "pair removed 5 9 (7/2) after 5", "message \"おつかれさま\"", "end"}));
    EXPECT_EQ(g.state.pairsLeft, 0);
    EXPECT_EQ(g.board.messages, Log{"おつかれさま"});
    for (bool v : g.board.visible) {
        EXPECT_FALSE(v);
    }
}

// The retire button ends the game from any moment of play, with its own message only.
TEST(Retire, EndsTheGameFromAnyMoment) {
    struct Row {
        const char* name;
        const char* clicks;
    };
    for (const Row& row : {Row{"before the first pick", ""}, Row{"with a card up", "4"},
                           Row{"during a flip-back", "41"}, Row{"during a removal", "49"},
                           Row{"after a pair has gone", "49e"}}) {
        SCOPED_TRACE(row.name);
        DealtGame g;
        g.clicks(row.clicks);
        g.board.take();
        g.retire();
        EXPECT_EQ(g.board.take(), (Log{"message \"だめねぇ...\"", "end"}));
        EXPECT_EQ(g.board.callsAfterEnd, 0);
    }
}

// A player who clicks during a delay cuts it short: the waiting action is carried out at once,
// exactly as its timer would, and only then is the click taken as a pick. Otherwise the delayed
// action would fall on the cards of the next turn: a just-picked card turned down or removed, a
// card of the found pair left on the board, and the game no longer winnable.
struct EarlyClick {
    const char* name;
    const char* before;  // cards picked before the early click; the deal is 0123456789
    int click;
    Log log;  // what the early click does
    int firstTaken;
    int pairsLeft;
};

class EarlyClickTest : public ::testing::TestWithParam<EarlyClick> {};

TEST_P(EarlyClickTest, SettlesThePendingActionFirst) {
    const EarlyClick& c = GetParam();
    DealtGame g;
    g.clicks(c.before);
    g.board.take();
    g.click(c.click);
    EXPECT_EQ(g.board.take(), c.log);
    EXPECT_EQ(g.state.firstTaken, c.firstTaken);
    EXPECT_EQ(g.state.pairsLeft, c.pairsLeft);
    EXPECT_FALSE(g.board.timer(TimerId::tmrReverse));
    EXPECT_FALSE(g.board.timer(TimerId::tmrErase));
    EXPECT_EQ(g.state.pending, Pending::None);
    // A timer tick that was already due when the click came changes nothing.
    g.reverseTimer();
    g.eraseTimer();
    EXPECT_EQ(g.board.take(), Log{});
}

INSTANTIATE_TEST_SUITE_P(
    DuringADelay, EarlyClickTest,
    ::testing::Values(EarlyClick{"FlipBackThenNewCard",
                                 "34",
                                 6,
                                 {"back 3", "back 4", "tmrReverse off", "face 6 <- 6"},
                                 -1,
                                 5},
                      EarlyClick{"FlipBackThenFirstCardOfTheMiss",
                                 "34",
                                 3,
                                 {"back 3", "back 4", "tmrReverse off", "face 3 <- 3"},
                                 -1,
                                 5},
                      EarlyClick{"FlipBackThenSecondCardOfTheMiss",
                                 "34",
                                 4,
                                 {"back 3", "back 4", "tmrReverse off", "face 4 <- 4"},
                                 -1,
                                 5},
                      EarlyClick{"RemovalThenNewCard",
                                 "27",
                                 4,
                                 {"hide 2", "hide 7", "imgUp off", "imgDown off", "tmrErase off",
                                  "pair removed 2 7 (7/2) after 1", "face 4 <- 4"},
                                 -1,
                                 4},
                      EarlyClick{"RemovalThenRemovedCard",
                                 "27",
                                 7,
                                 {"hide 2", "hide 7", "imgUp off", "imgDown off", "tmrErase off",
                                  "pair removed 2 7 (7/2) after 1"},
                                 0,
                                 4},
                      EarlyClick{"RemovalThenOtherRemovedCard",
                                 "27",
                                 2,
                                 {"hide 2", "hide 7", "imgUp off", "imgDown off", "tmrErase off",
                                  "pair removed 2 7 (7/2) after 1"},
                                 0,
                                 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EarlyClick, DuringTheLastRemovalEndsTheGameAndPicksNothing) {
    DealtGame g;
    g.clicks("05e16e27e38e49");
    g.board.take();
    g.click(4);
    EXPECT_EQ(g.board.take(),
              (Log{"hide 4", "hide 9", "imgUp off", "imgDown off", "tmrErase off",
                   "pair removed 4 9 (9/4) after 5", "message \"おつかれさま\"", "end"}));
    EXPECT_EQ(g.board.messages.size(), 1u);
}

// Waiting players see the ordinary timings: a turn picked after the delay is untouched by it.
TEST(EarlyClick, AfterTheDelayNothingIsSettledAgain) {
    DealtGame g;
    g.clicks("34");
    g.reverseTimer();
    g.board.take();
    g.click(5);
    EXPECT_EQ(g.board.take(), Log{"face 5 <- 5"});
}

}  // namespace
}  // namespace vesk::testing
