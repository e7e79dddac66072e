/*
 * Tests the pick rules through DealtGame and RecordingBoard: partner values, what first, repeated,
 * matching and missing picks write to the board, the count and comment labels after each turn, and
 * that finding the last pair does not yet end the game. board.take() returns the log and clears
 * it, so each expectation covers only the calls since the last take.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recording_board.h"
#include "rules/game.h"

namespace vesk::testing {
namespace {

using Log = std::vector<std::string>;

TEST(Partner, PairsAreValueAndValuePlusFive) {
    // partner(v) is (v + 5) mod 10; the second check shows that pairing goes both ways.
    const int expected[kCardCount] = {5, 6, 7, 8, 9, 0, 1, 2, 3, 4};
    for (int v = 0; v < kCardCount; ++v) {
        EXPECT_EQ(partner(v), expected[v]) << "value " << v;
        EXPECT_EQ(partner(partner(v)), v);
    }
}

TEST(Pick, FirstPickShowsTheFaceAndRemembersItsPartner) {
    // Deal with the value 7 at position 2 and the value 2 at position 7.
    for (auto [pos, value, target] : {std::tuple{2, 7, 2}, {7, 2, 7}, {0, 0, 5}, {9, 9, 4}}) {
        SCOPED_TRACE("card " + std::to_string(pos));
        DealtGame g("0172345689");
        g.state.cards[pos] = value;
        g.click(pos);
        EXPECT_EQ(g.board.take(),
                  Log{"face " + std::to_string(pos) + " <- " + std::to_string(value)});
        EXPECT_EQ(g.state.target, target);
        EXPECT_EQ(g.state.firstPos, pos);
        // firstTaken of -1 marks a turn left open after the first pick.
        EXPECT_EQ(g.state.firstTaken, -1);
        EXPECT_EQ(g.state.turns, 0);
    }
}

TEST(Pick, SameCardTwiceKeepsTheTurnOpen) {
    DealtGame g;
    g.clicks("34");  // one closed turn, so the labels have something to keep
    g.reverseTimer();
    g.board.take();
    // Clicking the face-up card again only shows its face again: nothing is counted, no timer
    // starts, and the labels keep the previous turn.
    g.clicks("666");
    EXPECT_EQ(g.board.take(), (Log{"face 6 <- 6", "face 6 <- 6", "face 6 <- 6"}));
    EXPECT_EQ(g.state.turns, 1);
    EXPECT_EQ(g.state.firstTaken, -1);
    EXPECT_FALSE(g.board.timer(TimerId::tmrReverse));
    EXPECT_FALSE(g.board.timer(TimerId::tmrErase));
    EXPECT_EQ(g.board.label(LabelId::Label1), "1");
    EXPECT_EQ(g.board.label(LabelId::Label3), "がんばってー。");
}

// Whichever half is picked first, the reveal shows the first two characters (5-9) on top.
TEST(Pick, MatchInEitherOrderRevealsUpperHalfOnTop) {
    for (const char* picks : {"27", "72"}) {
        SCOPED_TRACE(picks);
        DealtGame g;
        g.clicks(picks);
        const std::string first(1, picks[0]);
        const std::string second(1, picks[1]);
        // Both orders give imgUp 7 and imgDown 2, the larger value on top. The timer starts before
        // the reveal is shown, and the labels change last.
        EXPECT_EQ(g.board.take(), (Log{
                                      "face " + first + " <- " + first,
                                      "face " + second + " <- " + second,
                                      "tmrErase on",
                                      "imgUp <- 7",
                                      "imgDown <- 2",
                                      "imgUp on",
                                      "imgDown on",
                                      "pair found 7/2",
                                      "caption Label1 \"1\"",
                                      "caption Label3 \"がんばってー。\"",
                                  }));
        EXPECT_EQ(g.state.firstTaken, 0);
        // secondPos is the place picked second, here the second digit of the pair.
        EXPECT_EQ(g.state.secondPos, picks[1] - '0');
    }
}

TEST(Pick, MismatchIsCountedLikeAMatchAndLeavesBothFacesUp) {
    // Position 0 holds 5 and position 3 holds 1. partner(5) is 0, so this is a miss, logged as the
    // two values in pick order.
    DealtGame g("5061728394");
    g.clicks("03");
    EXPECT_EQ(g.board.take(), (Log{
                                  "face 0 <- 5",
                                  "face 3 <- 1",
                                  "tmrReverse on",
                                  "turn missed 5 1",
                                  "caption Label1 \"1\"",
                                  "caption Label3 \"がんばってー。\"",
                              }));
    EXPECT_EQ(g.board.face[0], 5);
    EXPECT_EQ(g.board.face[3], 1);
    EXPECT_FALSE(g.board.revealVisible[0]);
}

// The labels are written only when a turn closes, so one pick leaves both empty.
TEST(Pick, Label1StaysEmptyWhileTheFirstTurnIsOpen) {
    DealtGame g;
    g.click(4);
    EXPECT_EQ(g.board.label(LabelId::Label1), "");
    EXPECT_EQ(g.board.label(LabelId::Label3), "");
}

TEST(Commentary, ThresholdsAfterEachTurn) {
    struct Row {
        int turns;
        const char* text;
    };
    // The rows cover both ends of each band: 1-4, 5-6, 7-9, 10-11, and 12 and above.
    const Row rows[] = {
        {1, "がんばってー。"},
        {4, "がんばってー。"},
        {5, "パーフェクトペース！？"},
        {6, "パーフェクトペース！？"},
        {7, "てゆーかそろそろおわれば？"},
        {9, "てゆーかそろそろおわれば？"},
        {10, "才能ないねぇ"},
        {11, "才能ないねぇ"},
        {12, "リタイヤボタン押そっか。"},
        {13, "リタイヤボタン押そっか。"},
        {500, "リタイヤボタン押そっか。"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(commentFor(row.turns), row.text) << "turn " << row.turns;
    }
}

// The count and the comment follow turn by turn in play, whatever the turn's outcome.
TEST(Commentary, LabelsFollowTheTurnsInPlay) {
    DealtGame g;
    for (int turn = 1; turn <= 14; ++turn) {
        g.clicks("01");  // a miss every time; the next pick settles the flip-back
        EXPECT_EQ(g.board.label(LabelId::Label1), std::to_string(turn));
        EXPECT_EQ(g.board.label(LabelId::Label3), commentFor(turn)) << "turn " << turn;
    }
}

// The pick that finds the last pair is counted and commented; the game ends only with the
// removal.
TEST(Pick, LastPairIsCountedBeforeTheGameEnds) {
    DealtGame g;
    // Four pairs are found and removed in four turns, leaving places 4 and 9.
    for (const char* pair : {"05", "16", "27", "38"}) {
        g.clicks(pair);
        g.eraseTimer();
    }
    g.clicks("94");
    EXPECT_EQ(g.board.label(LabelId::Label1), "5");
    EXPECT_EQ(g.board.label(LabelId::Label3), "パーフェクトペース！？");
    // The erase timer is still on; the message and the end must wait until it fires.
    EXPECT_TRUE(g.board.timer(TimerId::tmrErase));
    EXPECT_TRUE(g.board.messages.empty());
    EXPECT_FALSE(g.board.ended);
}

}  // namespace
}  // namespace vesk::testing
