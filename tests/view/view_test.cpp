// The window's description as both front ends read it: what the rules and the front ends look
// up is there, the ring is walked as the keyboard needs, and the phrases of one event are joined
// as a screen reader is handed them (that every length is a whole number of pixels, the table
// checks as it compiles). Then the speaking
// board both front ends play through: each of the rules' operations with the words it is shown
// with, what each event announces, where the focus of a card that leaves goes, and the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "oracle.h"
#include "view/element_table.h"
#include "view/phrases.h"
#include "view/speaking_board.h"

namespace vesk {
namespace {

// A role the front ends build and address an element by, with the element it must find.
struct RoleCase {
    Role role;
    int index;
    std::string name;  // qualified
};

TEST(ElementTable, GivesEveryElementTheRoleItIsAddressedBy) {
    std::set<std::string> names;
    for (const ElementDef& def : elementTable()) {
        EXPECT_TRUE(names.insert(def.qualifiedName()).second) << def.qualifiedName();
    }
    std::vector<RoleCase> cases{
        {Role::Retire, -1, "cmdRetire"},     {Role::RevealUp, -1, "imgUp"},
        {Role::RevealDown, -1, "imgDown"},   {Role::BackStore, -1, "imgVesk"},
        {Role::Counter, -1, "Label1"},       {Role::Instruction, -1, "Label2"},
        {Role::Comment, -1, "Label3"},       {Role::FlipBackTimer, -1, "tmrReverse"},
        {Role::RemovalTimer, -1, "tmrErase"}};
    for (int i = 0; i < kCardCount; ++i) {
        const std::string n = std::to_string(i);
        cases.push_back({Role::Card, i, "imgFace(" + n + ")"});
        cases.push_back({Role::FaceStore, i, "imgReverse(" + n + ")"});
    }
    for (const RoleCase& c : cases) {
        EXPECT_EQ(element(c.role, c.index).qualifiedName(), c.name);
    }
    EXPECT_EQ(cases.size(), elementTable().size());
    // Every row is found by its role: no two rows share one.
    std::set<std::pair<Role, int>> roles;
    for (const ElementDef& def : elementTable()) {
        EXPECT_TRUE(roles.insert({def.role, def.index}).second) << def.qualifiedName();
    }
    EXPECT_EQ(element(roleOf(LabelId::Label1)).qualifiedName(), "Label1");
    EXPECT_EQ(element(roleOf(LabelId::Label3)).qualifiedName(), "Label3");
    EXPECT_EQ(element(roleOf(RevealId::imgUp)).qualifiedName(), "imgUp");
    EXPECT_EQ(element(roleOf(RevealId::imgDown)).qualifiedName(), "imgDown");
    EXPECT_EQ(element(TimerId::tmrReverse).interval, oracle::kFlipBackDelay.count());
    EXPECT_EQ(element(TimerId::tmrErase).interval, oracle::kRemovalDelay.count());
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
    for (int pos : {0, 9, 5}) {
        EXPECT_EQ(phrases::cardFaceDown(pos),
                  oracle::say(oracle::kCardFaceDown, {{"n", oracle::cardNumber(pos)}}));
    }
}

TEST(Phrases, AnEventIsAnnouncedInOneGoInTheOrderItWasTold) {
    phrases::Announcement a;
    EXPECT_TRUE(a.empty());
    a.add(phrases::turnedUp(1, 8));
    a.add(phrases::missed(2, 8));
    a.add(phrases::counter("1"));
    EXPECT_EQ(a.take(),
              oracle::joined({oracle::say(oracle::kTurnedUp, {{"n", oracle::cardNumber(1)},
                                                              {"half", oracle::halfOf(8)}}),
                              oracle::say(oracle::kMissed, {{"first", oracle::halfOf(2)},
                                                            {"second", oracle::halfOf(8)}}),
                              oracle::say(oracle::kCounterName, {{"caption", 1}})}));
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.take(), "");
}

// A front end that writes down what it is handed, one line a call: `face 3 7 "name"`.
class RecordingDisplay : public Display {
  public:
    std::vector<std::string> log;
    int focused = -1;  // the card with the keyboard's focus; -1 for none (or the button)

    std::vector<std::string> take() { return std::exchange(log, {}); }

    void showFace(int pos, int value, std::string_view name) override {
        note("face " + std::to_string(pos) + " " + std::to_string(value), name);
    }
    void showBack(int pos, std::string_view name) override {
        note("back " + std::to_string(pos), name);
    }
    void setCardVisible(int pos, bool visible, std::string_view name) override {
        note((visible ? "show " : "hide ") + std::to_string(pos), name);
    }
    void showReveal(RevealId half, int value, std::string_view name) override {
        note(std::string(half == RevealId::imgUp ? "up " : "down ") + std::to_string(value), name);
    }
    void clearReveal(RevealId half, std::string_view name) override {
        note(std::string(half == RevealId::imgUp ? "clear up" : "clear down"), name);
    }
    void setRevealVisible(RevealId half, bool visible) override {
        note(std::string(visible ? "show " : "hide ") + (half == RevealId::imgUp ? "up" : "down"));
    }
    void setCaption(LabelId label, std::string_view text, std::string_view name) override {
        note(std::string(label == LabelId::Label1 ? "Label1 \"" : "Label3 \"") + std::string(text) +
                 "\"",
             name);
    }
    void setTimerEnabled(TimerId timer, bool enabled) override {
        note(std::string(timer == TimerId::tmrReverse ? "tmrReverse " : "tmrErase ") +
             (enabled ? "on" : "off"));
    }
    void showMessage(std::string_view text) override { note("message " + std::string(text)); }
    void endProgram() override { note("end"); }
    void seedRandom() override {}
    // Every draw 0: the deal leaves card p with face value p.
    float nextRandom() override { return 0; }
    void announce(std::string_view text) override { note("say " + std::string(text)); }
    bool cardHasFocus(int pos) override { return pos == focused; }
    void passFocus(int from, int to) override {
        note("focus " + std::to_string(from) + " -> " + std::to_string(to));
        focused = to;
    }

  private:
    void note(std::string line, std::string_view name = {}) {
        log.push_back(name.empty() ? line : line + " \"" + std::string(name) + "\"");
    }
};

using oracle::say;

std::string quoted(const std::string& name) {
    return "\"" + name + "\"";
}
// The card at position `pos` with the words of `pattern` (the deal is in order: value = pos).
std::string card(std::string_view pattern, int pos) {
    return quoted(say(pattern, {{"n", oracle::cardNumber(pos)}, {"half", oracle::halfOf(pos)}}));
}
std::string word(int value) {
    return std::string(oracle::kWords[static_cast<std::size_t>(oracle::wordOf(value))]);
}

class Speaking : public ::testing::Test {
  protected:
    RecordingDisplay display;
    SpeakingBoard board{display};
    Board& rules = board;

    void SetUp() override {
        board.load();
        display.take();
    }
};

// Each operation the rules make reaches the display once, with the name the element has from then
// on. A card that leaves the board is named as removed, one that comes back as face down. A
// message is the game's end: both timers stop before it.
struct OperationCase {
    const char* name;
    std::function<void(Board&)> operation;
    std::vector<std::string> shown;
};

TEST_F(Speaking, EachOperationReachesTheDisplayWithItsWords) {
    const std::vector<OperationCase> cases{
        {"face up",
         [](Board& b) { b.showFace(3, 3); },
         {"face 3 3 " + card(oracle::kCardFaceUp, 3)}},
        {"face down",
         [](Board& b) { b.showBack(9); },
         {"back 9 " + card(oracle::kCardFaceDown, 9)}},
        {"removed",
         [](Board& b) { b.setCardVisible(5, false); },
         {"hide 5 " + card(oracle::kCardRemoved, 5)}},
        {"back on the board",
         [](Board& b) { b.setCardVisible(5, true); },
         {"show 5 " + card(oracle::kCardFaceDown, 5)}},
        {"reveal",
         [](Board& b) { b.showReveal(RevealId::imgDown, 4); },
         {"down 4 " + quoted(say(oracle::kRevealFace, {{"half", oracle::halfOf(4)}}))}},
        {"reveal shown", [](Board& b) { b.setRevealVisible(RevealId::imgUp, true); }, {"show up"}},
        {"counter",
         [](Board& b) { b.setCaption(LabelId::Label1, "4"); },
         {"Label1 \"4\" " + quoted(say(oracle::kCounterName, {{"caption", "4"}}))}},
        {"counter emptied",
         [](Board& b) { b.setCaption(LabelId::Label1, ""); },
         {"Label1 \"\" " + quoted(say(oracle::kCounterName, {{"caption", ""}}))}},
        {"comment",
         [](Board& b) { b.setCaption(LabelId::Label3, "才能ないねぇ"); },
         {"Label3 \"才能ないねぇ\" " +
          quoted(say(oracle::kCommentName, {{"caption", "才能ないねぇ"}}))}},
        {"timer", [](Board& b) { b.setTimerEnabled(TimerId::tmrErase, true); }, {"tmrErase on"}},
        {"message",
         [](Board& b) { b.showMessage("おつかれさま"); },
         {"tmrReverse off", "tmrErase off", "message おつかれさま"}},
        {"end", [](Board& b) { b.endProgram(); }, {"tmrReverse off", "tmrErase off", "end"}},
    };
    for (const OperationCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDisplay shown;
        SpeakingBoard fresh(shown);
        c.operation(fresh);
        EXPECT_EQ(shown.take(), c.shown);
    }
}

// What each event changed is said once, after it, in the order it happened; the flip-back of a
// miss is not said (it would cut off the miss's own announcement half a second in).
TEST_F(Speaking, EachEventIsAnnouncedInOneGo) {
    const auto said = [this] {
        std::vector<std::string> lines;
        for (const std::string& line : display.take()) {
            if (line.rfind("say ", 0) == 0) {
                lines.push_back(line.substr(4));
            }
        }
        return lines;
    };
    const auto turnedUp = [](int pos) {
        return say(oracle::kTurnedUp,
                   {{"n", oracle::cardNumber(pos)}, {"half", oracle::halfOf(pos)}});
    };
    const auto counter = [](int turns) { return say(oracle::kCounterName, {{"caption", turns}}); };
    board.pick(2);
    EXPECT_EQ(said(), std::vector<std::string>{turnedUp(2)});
    board.pick(6);
    const std::string missed =
        say(oracle::kMissed, {{"first", oracle::halfOf(2)}, {"second", oracle::halfOf(6)}});
    EXPECT_EQ(said(), std::vector<std::string>{
                          oracle::joined({turnedUp(6), missed, counter(1), "がんばってー。"})});
    board.timerFired(TimerId::tmrReverse);
    EXPECT_EQ(said(), std::vector<std::string>{});
    board.pick(1);
    EXPECT_EQ(said(), std::vector<std::string>{turnedUp(1)});
    board.pick(6);
    const std::string found = say(oracle::kPairFound, {{"word", word(6)}});
    EXPECT_EQ(said(), std::vector<std::string>{
                          oracle::joined({turnedUp(6), found, counter(2), "がんばってー。"})});
    board.timerFired(TimerId::tmrErase);
    // The cards alone: the word and the count were said with the turn.
    const auto removed = [](int first, int second) {
        return say(oracle::kPairRemoved,
                   {{"a", oracle::cardNumber(first)}, {"b", oracle::cardNumber(second)}});
    };
    EXPECT_EQ(said(), std::vector<std::string>{removed(1, 6)});
    // A pick during the removal settles it: both are said in one, the removal first.
    board.pick(0);
    board.pick(5);
    said();
    board.pick(3);
    EXPECT_EQ(said(), std::vector<std::string>{oracle::joined({removed(0, 5), turnedUp(3)})});
    board.pick(8);
    board.timerFired(TimerId::tmrErase);
    // The last pairs: the last pick is said with its comment, the final removal not at all (the
    // box is read out instead).
    board.pick(2);
    board.pick(7);
    board.timerFired(TimerId::tmrErase);
    board.pick(4);
    said();
    board.pick(9);
    EXPECT_EQ(said(), std::vector<std::string>{
                          oracle::joined({turnedUp(9), say(oracle::kPairFound, {{"word", word(9)}}),
                                          counter(6), "パーフェクトペース！？"})});
    board.timerFired(TimerId::tmrErase);
    EXPECT_EQ(said(), std::vector<std::string>{});
    EXPECT_TRUE(board.ended());
}

// The focus of a card that leaves the board goes round the ring to the next card still on it,
// passing over its partner, once both have gone and the removal has been said (a listener hears
// why the focus moved before where it went); with the last pair it goes to the button before the
// box opens. A card that leaves without the focus hands nothing on.
TEST_F(Speaking, AFocusedCardThatLeavesHandsTheFocusOnRoundTheRing) {
    // The focus handed on and the boxes, and with `withWords` what was said among them.
    const auto focus = [this](bool withWords = false) {
        std::vector<std::string> lines;
        for (const std::string& line : display.take()) {
            if (line.rfind("focus ", 0) == 0 || line.rfind("message", 0) == 0 ||
                (withWords && line.rfind("say ", 0) == 0)) {
                lines.push_back(line);
            }
        }
        return lines;
    };
    display.focused = 6;
    board.pick(1);
    board.pick(6);
    display.take();
    board.timerFired(TimerId::tmrErase);
    // Round the ring 0 1 2 3 4 9 8 7 6 5: after 6 comes 5.
    const std::string removed =
        say(oracle::kPairRemoved, {{"a", oracle::cardNumber(1)}, {"b", oracle::cardNumber(6)}});
    EXPECT_EQ(focus(true), (std::vector<std::string>{"say " + removed, "focus 6 -> 5"}));
    EXPECT_EQ(board.nextOnBoard(0, +1), 2);
    EXPECT_EQ(board.nextOnBoard(5, +1), 0);
    EXPECT_EQ(board.firstOnBoard(), 0);
    display.focused = -1;
    for (int value : {0, 2, 3}) {
        board.pick(value);
        board.pick(value + 5);
        board.timerFired(TimerId::tmrErase);
    }
    EXPECT_EQ(focus(), std::vector<std::string>{});
    EXPECT_EQ(board.firstOnBoard(), 4);
    // Card 9 comes next after card 4, and leaves with it.
    display.focused = 4;
    board.pick(4);
    board.pick(9);
    display.take();
    board.timerFired(TimerId::tmrErase);
    EXPECT_EQ(board.firstOnBoard(), -1);
    // Nothing is said behind the box.
    EXPECT_EQ(focus(true), (std::vector<std::string>{"focus 4 -> -1", "message おつかれさま"}));
}

// Removes the pair on cards `a` and `b` (the deal is in order: card p has face value p).
void removePair(SpeakingBoard& board, int a, int b) {
    board.pick(a);
    board.pick(b);
    board.timerFired(TimerId::tmrErase);
}

// An event no game allows, made by a script or a stray timer where the front end's own guard
// would have stopped it: the speaking board refuses it, with nothing shown, counted or said.
struct RefusedCase {
    const char* name;
    std::function<void(SpeakingBoard&)> before;
    std::function<void(SpeakingBoard&)> refused;
};

TEST_F(Speaking, RefusesWhatNoGameAllows) {
    // Once the game is over: a pick of every card, both ticks and the button.
    const auto everyEvent = [](SpeakingBoard& b) {
        for (int pos = 0; pos < kCardCount; ++pos) {
            b.pick(pos);
        }
        b.timerFired(TimerId::tmrReverse);
        b.timerFired(TimerId::tmrErase);
        b.retire();
    };
    const std::vector<RefusedCase> cases{
        {"a removed card, first pick", [](SpeakingBoard& b) { removePair(b, 1, 6); },
         [](SpeakingBoard& b) { b.pick(1); }},
        {"a removed card, closing a turn",
         [](SpeakingBoard& b) {
             removePair(b, 1, 6);
             b.pick(0);
         },
         [](SpeakingBoard& b) { b.pick(6); }},
        {"a removed card while a miss waits",
         [](SpeakingBoard& b) {
             removePair(b, 1, 6);
             b.pick(0);
             b.pick(2);
         },
         [](SpeakingBoard& b) { b.pick(1); }},
        {"no card there", [](SpeakingBoard&) {},
         [](SpeakingBoard& b) {
             b.pick(-1);
             b.pick(kCardCount);
         }},
        {"a timer that is not running", [](SpeakingBoard&) {},
         [](SpeakingBoard& b) {
             b.timerFired(TimerId::tmrReverse);
             b.timerFired(TimerId::tmrErase);
         }},
        {"the removal's timer while a miss waits",
         [](SpeakingBoard& b) {
             b.pick(0);
             b.pick(1);
         },
         [](SpeakingBoard& b) { b.timerFired(TimerId::tmrErase); }},
        {"anything after retiring", [](SpeakingBoard& b) { b.retire(); }, everyEvent},
        {"anything after the last pair",
         [](SpeakingBoard& b) {
             for (int value = 0; value < 5; ++value) {
                 removePair(b, value, value + 5);
             }
         },
         everyEvent},
        {"anything after the window was closed",
         [](SpeakingBoard& b) {
             b.pick(3);
             b.pick(8);
             b.stop();
         },
         everyEvent},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDisplay shown;
        SpeakingBoard game(shown);
        game.load();
        c.before(game);
        shown.take();
        const GameState before = game.state();
        c.refused(game);
        EXPECT_EQ(shown.take(), std::vector<std::string>{});
        EXPECT_EQ(game.state().turns, before.turns);
        EXPECT_EQ(game.state().pairsLeft, before.pairsLeft);
        EXPECT_EQ(game.state().firstTaken, before.firstTaken);
        EXPECT_EQ(game.state().firstPos, before.firstPos);
    }
}

// The removed pair picked again and again, as a script on the page could: it is never found
// again, and the game does not end with cards still on the board.
TEST_F(Speaking, ARemovedPairIsNeverFoundAgain) {
    removePair(board, 1, 6);
    display.take();
    for (int again = 0; again < 5; ++again) {
        removePair(board, 1, 6);
    }
    EXPECT_EQ(display.take(), std::vector<std::string>{});
    EXPECT_EQ(board.state().turns, 1);
    EXPECT_EQ(board.state().pairsLeft, 4);
    EXPECT_FALSE(board.ended());
    EXPECT_FALSE(board.onBoard(1));
    EXPECT_TRUE(board.onBoard(0));
}

// The end is the last message: both timers stop before the box opens (none fires behind it),
// nothing is said after it, and no event reaches the rules any more. The page's new deal puts
// every element back as the window starts, names included, and says nothing.
TEST_F(Speaking, NothingAnswersAfterTheEndUntilANewDeal) {
    board.pick(0);
    board.pick(5);
    display.take();
    board.retire();
    EXPECT_EQ(display.take(), (std::vector<std::string>{"tmrReverse off", "tmrErase off",
                                                        "message だめねぇ...", "end"}));
    EXPECT_TRUE(board.ended());
    EXPECT_FALSE(board.timerRunning(TimerId::tmrErase));

    board.newDeal();
    EXPECT_FALSE(board.ended());
    const std::vector<std::string> shown = display.take();
    std::vector<std::string> expected{
        "clear up " + quoted(std::string(oracle::kRevealName)),
        "clear down " + quoted(std::string(oracle::kRevealName)),
        "Label3 \"\" " + quoted(say(oracle::kCommentName, {{"caption", ""}}))};
    for (int pos = 0; pos < kCardCount; ++pos) {
        expected.push_back("show " + std::to_string(pos) + " " + card(oracle::kCardFaceDown, pos));
        expected.push_back("back " + std::to_string(pos) + " " + card(oracle::kCardFaceDown, pos));
    }
    for (const std::string& line : expected) {
        EXPECT_NE(std::find(shown.begin(), shown.end(), line), shown.end()) << line;
    }
    for (const std::string& line : shown) {
        EXPECT_NE(line.rfind("say ", 0), 0u) << line;
    }
    board.pick(0);
    EXPECT_EQ(display.take().front(), "face 0 0 " + card(oracle::kCardFaceUp, 0));
}

// What a screen reader calls each element as the window starts, which both front ends name
// their elements by.
TEST(Phrases, NameEveryElementAsTheWindowStarts) {
    EXPECT_EQ(phrases::startingName(element(Role::Card, 9)),
              say(oracle::kCardFaceDown, {{"n", oracle::cardNumber(9)}}));
    EXPECT_EQ(phrases::startingName(element(Role::FaceStore, 2)),
              say(oracle::kStoredFace, {{"half", oracle::halfOf(2)}}));
    EXPECT_EQ(phrases::startingName(element(Role::BackStore)), oracle::kBackName);
    EXPECT_EQ(phrases::startingName(element(Role::RevealDown)), oracle::kRevealName);
    EXPECT_EQ(phrases::startingName(element(Role::Counter)),
              say(oracle::kCounterName, {{"caption", ""}}));
    EXPECT_EQ(phrases::startingName(element(Role::Comment)),
              say(oracle::kCommentName, {{"caption", ""}}));
    EXPECT_EQ(phrases::startingName(element(Role::Instruction)), oracle::kInstruction.caption);
    EXPECT_EQ(phrases::startingName(element(Role::Retire)), oracle::kRetireCaption);
}

}  // namespace
}  // namespace vesk
