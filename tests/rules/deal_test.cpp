#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recording_board.h"
#include "rules/game.h"

namespace vesk::testing {
namespace {

std::string dealOf(const GameState& s) {
    std::string out;
    for (int v : s.cards) {
        out += static_cast<char>('0' + v);
    }
    return out;
}

struct ScriptedDeal {
    const char* name;
    std::vector<float> script;  // cycled through the 42 draws
    const char* deal;
};

class DealTest : public ::testing::TestWithParam<ScriptedDeal> {};

TEST_P(DealTest, ScriptedSourceGivesKnownDeal) {
    const ScriptedDeal& c = GetParam();
    GameState s;
    RecordingBoard board;
    board.random = [v = c.script, i = std::size_t{0}]() mutable { return v[i++ % v.size()]; };
    onLoad(s, board);
    EXPECT_EQ(dealOf(s), c.deal);
    EXPECT_EQ(board.draws, 42);
    EXPECT_EQ(board.seeds, 1);
}

const float kJustBelowOne = std::nextafter(1.0f, 0.0f);

INSTANTIATE_TEST_SUITE_P(
    Deal, DealTest,
    ::testing::Values(
        // Every swap exchanges position 0 with itself.
        ScriptedDeal{"AlwaysZero", {0.0f}, "0123456789"},
        // Every product is above 8.5, so both positions round to 9.
        ScriptedDeal{"JustBelowOne", {kJustBelowOne}, "0123456789"},
        // 0.5 * 9 = 4.5 rounds to the even 4, not 5: positions 4 and 0 are exchanged an odd
        // number of times (21).
        ScriptedDeal{"HalfThenZero", {0.5f, 0.0f}, "4123056789"},
        // The same with the draws the other way round: drawX is always drawn first.
        ScriptedDeal{"ZeroThenHalf", {0.0f, 0.5f}, "4123056789"}),
    [](const auto& info) { return std::string(info.param.name); });

// drawX and drawY are single-precision products; a product just below 9 still rounds to 9.
TEST(Deal, ProductsAreSinglePrecisionAndRoundHalfToEven) {
    GameState s;
    RecordingBoard board;
    board.script({0.5f, kJustBelowOne});
    onLoad(s, board);
    EXPECT_EQ(s.drawX, 4.5f);
    EXPECT_EQ(s.drawY, kJustBelowOne * 9.0f);
    EXPECT_GT(s.drawY, 8.5f);
    EXPECT_EQ(s.counter, 21);
    // 4 <-> 9 exchanged 21 times.
    EXPECT_EQ(dealOf(s), "0123956784");
}

TEST(Deal, FreshScoreAndHiddenRevealBeforeTheShuffle) {
    GameState s;
    s.turns = 7;
    s.pairsLeft = 1;
    s.firstTaken = -1;
    RecordingBoard board;
    onLoad(s, board);
    EXPECT_EQ(s.turns, 0);
    EXPECT_EQ(s.pairsLeft, 5);
    EXPECT_EQ(s.firstTaken, 0);
    EXPECT_EQ(s.secondPos, 0);
    EXPECT_EQ(board.take(), (std::vector<std::string>{"caption Label1 \"\"", "imgUp off",
                                                      "imgDown off", "seed"}));
    // The deal shows no picture: every card still shows its back.
    for (int f : board.face) {
        EXPECT_EQ(f, RecordingBoard::kBack);
    }
}

// Any source within [0, 1) deals a permutation of 0..9 and draws exactly 42 numbers.
TEST(Deal, RandomSourcesAlwaysDealAPermutation) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 gen(seed);
    std::array<int, kCardCount> seen{};
    for (int game = 0; game < 2000; ++game) {
        GameState s;
        RecordingBoard board;
        board.random = [&gen] { return static_cast<float>(gen() >> 8) * 0x1p-24f; };
        onLoad(s, board);
        ASSERT_EQ(board.draws, 42);
        std::array<int, kCardCount> sorted = s.cards;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, (std::array<int, kCardCount>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        ++seen[static_cast<std::size_t>(s.cards[0])];
    }
    // Every value ends up at position 0 now and then: the shuffle really moves cards.
    for (int count : seen) {
        EXPECT_GT(count, 0);
    }
}

}  // namespace
}  // namespace vesk::testing
