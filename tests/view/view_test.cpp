// The window's description as both front ends read it: what the rules and the front ends look
// up is there, every length is a whole number of pixels, the ring is walked as the keyboard needs,
// and the phrases of one event are joined as a screen reader is handed them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "view/element_table.h"
#include "view/phrases.h"

namespace vesk {
namespace {

TEST(ElementTable, EveryLengthIsAWholeNumberOfPixels) {
    // A twips value that 15 does not divide would be cut short on the screen, silently.
    for (const ElementDef& def : elementTable()) {
        SCOPED_TRACE(def.qualifiedName());
        for (int twips : {def.left, def.top, def.width, def.height}) {
            EXPECT_EQ(twips % kTwipsPerPixel, 0) << twips;
        }
    }
    EXPECT_EQ(kClientWidthTwips % kTwipsPerPixel, 0);
    EXPECT_EQ(kClientHeightTwips % kTwipsPerPixel, 0);
}

TEST(ElementTable, HasEveryElementTheFrontEndsLookUpOnce) {
    std::set<std::string> names;
    for (const ElementDef& def : elementTable()) {
        EXPECT_TRUE(names.insert(def.qualifiedName()).second) << def.qualifiedName();
    }
    for (int i = 0; i < kCardCount; ++i) {
        EXPECT_EQ(element("imgFace", i).qualifiedName(), "imgFace(" + std::to_string(i) + ")");
        EXPECT_EQ(element("imgReverse", i).index, i);
    }
    for (const char* name : {"cmdRetire", "imgUp", "imgDown", "imgVesk", "Label1", "Label2",
                             "Label3", "tmrReverse", "tmrErase"}) {
        EXPECT_EQ(std::string(element(name).name), name);
    }
    EXPECT_EQ(element(TimerId::tmrReverse).interval, 500);
    EXPECT_EQ(element(TimerId::tmrErase).interval, 1000);
}

struct RingCase {
    const char* name;
    int from;
    int direction;
    unsigned onBoard;  // bit i: card i is on the board
    int next;
};

class Ring : public ::testing::TestWithParam<RingCase> {};

TEST_P(Ring, FindsTheNextCardOnTheBoard) {
    const RingCase& c = GetParam();
    EXPECT_EQ(nextCardOnBoard(c.from, c.direction, [&](int i) { return (c.onBoard >> i) & 1; }),
              c.next);
}

// The ring clockwise from the top-left card: 0 1 2 3 4 9 8 7 6 5.
INSTANTIATE_TEST_SUITE_P(
    View, Ring,
    ::testing::Values(RingCase{"ClockwiseAlongTheTop", 0, +1, 0x3FF, 1},
                      RingCase{"DownTheRightSide", 4, +1, 0x3FF, 9},
                      RingCase{"BackToTheStart", 5, +1, 0x3FF, 0},
                      RingCase{"CounterClockwiseFromTheStart", 0, -1, 0x3FF, 5},
                      RingCase{"SkipsRemovedCards", 3, +1, 0x3FF & ~(1u << 4) & ~(1u << 9), 8},
                      RingCase{"FromARemovedCard", 4, +1, 0x3FF & ~(1u << 4), 9},
                      RingCase{"OnlyItselfLeft", 7, +1, 1u << 7, -1},
                      RingCase{"NothingLeft", 7, -1, 0, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Phrases, NameCardsByTheirPlaceRoundTheRing) {
    EXPECT_EQ(phrases::cardName(0), "カード1");
    EXPECT_EQ(phrases::cardName(9), "カード6");
    EXPECT_EQ(phrases::cardName(5), "カード10");
}

TEST(Phrases, AnEventIsAnnouncedInOneGoInTheOrderItWasTold) {
    phrases::Announcement a;
    EXPECT_TRUE(a.empty());
    a.add(phrases::turnedUp(1, 8));
    a.add(phrases::missed(2, 8));
    a.add(phrases::counter("1"));
    EXPECT_EQ(a.take(), "カード2「起承」、はずれ「知新」「起承」、めくった回数 1");
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.take(), "");
}

}  // namespace
}  // namespace vesk
