// The input storm: plays many games of the real program under an X server (Xvfb, started by
// with-xvfb), each flooded with real X input in bursts faster than the game's delays: clicks
// anywhere in the window (cards, removed cards' places, the reveal, labels, background),
// double-clicks, long presses, drags, other buttons, the wheel and keys that must do nothing.
// After every burst the board read off the screen must be one the game can show at all (no more
// than two faces, a pair up only with its word shown large, removed cards in pairs and for good)
// and one that some order of the input and the timers leads to (see model.h). Now and then the
// storm holds still: then no turn may wait longer than its delay, and the board must come to rest
// exactly as the input leads. Each game ends with space, Enter, a click on the retire button, the
// close box, or by playing on to the last pair, and must end exactly so: the right box or none,
// then exit status 0.
//
// Usage: vesk_storm [--seed N] [--games N] [--only GAME] [--verbose] <path to vesk>
// VESK_STORM_SEED and VESK_STORM_GAMES stand in for --seed and --games. Without a seed the storm
// takes one from the clock; it prints the seed either way. The program deals from the clock, so a
// seed repeats the storm's input, not the deals it meets.

#include <QCoreApplication>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "board.h"
#include "layout.h"
#include "model.h"
#include "xdriver.h"

namespace {

using namespace std::chrono_literals;
using namespace vesk::storm;
using namespace vesk::board;
using vesk::xdriver::Clock;
using vesk::xdriver::Display;
using vesk::xdriver::Image;
using vesk::xdriver::Millis;
using vesk::xdriver::Process;
using vesk::xdriver::TopLevel;
using vesk::xdriver::WindowId;

// Longer than the longest delay of the game (the removal's 1000 ms), with room for timer slack.
constexpr Millis kQuiet = 1150ms;
// Bounds for what must come eventually. They only run out when something is wrong, so they are
// generous enough for a sanitizer build on a loaded machine.
constexpr Millis kStartTimeout = 20s;
constexpr Millis kBoxTimeout = 10s;
constexpr Millis kExitTimeout = 10s;
constexpr Millis kSettleTimeout = 8s;
constexpr Millis kStableTimeout = 8s;
// The game's delays, and how much longer than its delay a waiting turn may be seen before that
// counts as a fault: room for a slow start of the timer and for the repaint.
constexpr Millis kFlipBackDelay = 500ms;
constexpr Millis kRemovalDelay = 1000ms;
constexpr Millis kDelaySlack = 700ms;
// The double-click interval of Qt on a desktop without settings is 400 ms and its distance 5 px.
// Presses further apart than these bounds surely make no double-click; closer ones surely do.
constexpr Millis kSurelySingle = 1000ms;
constexpr Millis kSurelyDouble = 250ms;
constexpr int kDoubleClickReach = 10;

struct Point {
    int x = 0, y = 0;
};

std::string show(Point p) {
    return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

Millis since(Clock::time_point start) {
    return std::chrono::duration_cast<Millis>(Clock::now() - start);
}

// A fault of the program: what was expected and what was seen.
struct GameFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& what) {
    throw GameFailure(what);
}

enum class Ending { Space, Return, ButtonClick, CloseBox, Completion };

const char* endingName(Ending e) {
    switch (e) {
        case Ending::Space:
            return "space (retire box)";
        case Ending::Return:
            return "Enter (retire box)";
        case Ending::ButtonClick:
            return "click on the retire button (retire box)";
        case Ending::CloseBox:
            return "close box (no box)";
        case Ending::Completion:
            break;
    }
    return "last pair found (closing box)";
}

enum class BoxKind { Retire, Completion };

// How the text of each kind of box looked the first time: every later box of that kind must
// show the same, and the two kinds must differ (their texts do).
struct BoxLooks {
    std::map<BoxKind, Image> first;
};

// A key that must not end the game: anything but space, Enter and the keys Qt reads as them.
struct KeyChord {
    const char* name;
    const char* modifier;  // held around the key, or nullptr
};

const std::vector<KeyChord> kHarmlessKeys = {
    {"a", nullptr},       {"q", nullptr},         {"z", nullptr},      {"m", nullptr},
    {"7", nullptr},       {"Escape", nullptr},    {"Tab", nullptr},    {"Tab", "Shift_L"},
    {"Tab", "Control_L"}, {"Left", nullptr},      {"Right", nullptr},  {"Up", nullptr},
    {"Down", nullptr},    {"Home", nullptr},      {"End", nullptr},    {"Prior", nullptr},
    {"Next", nullptr},    {"BackSpace", nullptr}, {"Delete", nullptr}, {"Insert", nullptr},
    {"F1", nullptr},      {"F2", nullptr},        {"Menu", nullptr},   {"c", "Control_L"},
    {"w", "Control_L"},   {"q", "Control_L"},     {"x", "Alt_L"},      {"Escape", "Shift_L"},
    {"Down", "Shift_L"},  {"Right", "Control_L"},
};

struct Tally {
    int games = 0;
    int passed = 0;
    int failed = 0;
    long actions = 0;  // clicks, double-clicks, presses held, drags, keys, close boxes
    long xEvents = 0;  // the X input events they took: presses, releases, motions, keys
    long checks = 0;   // boards read and checked
    long quietChecks = 0;
    int finisherGaveUp = 0;
    std::size_t mostWays = 0;  // the most ways a game was seen to stand in at once
    std::map<Ending, int> endings;
};

// The last press of a mouse button, for telling whether the next left press is a double-click.
struct LastPress {
    bool valid = false;
    unsigned button = 0;
    Point at;
    Clock::time_point sentFrom, sentUntil;  // the press reached the server in between
    DoubleClick reading = DoubleClick::No;
    int reach = 0;  // farthest the pointer went from `at` since
    bool wheelSince = false;
};

class Game {
  public:
    Game(Display& x, const BoardReader& reader, BoxLooks& looks, const std::vector<KeyChord>& keys,
         Tally& tally, const std::string& vesk, std::seed_seq& seed, bool verbose)
        : x_(x),
          reader_(reader),
          looks_(looks),
          keys_(keys),
          tally_(tally),
          vesk_(vesk),
          rng_(seed),
          verbose_(verbose) {
        known_.fill(-1);
    }

    Ending play() {
        start();
        const Ending planned = chooseEnding();
        // Now and then none at all: the game ends or is played out from the fresh board.
        const int bursts = chance(0.08) ? 0 : uniform(1, planned == Ending::Completion ? 2 : 3);
        note("plan: " + std::to_string(bursts) + " burst(s), then " + endingName(planned));
        for (int i = 0; i < bursts; ++i) {
            burst();
            if (i + 1 == bursts && planned != Ending::Completion && chance(0.4)) {
                // Straight into whatever the last burst left pending.
                return endBy(planned);
            }
            checkBoard();
            if (auto ended = completionIfDue()) {
                return *ended;
            }
            // A quiet period settles the ways the game may stand into one; many of them call for
            // it, as they make the model slow and its judgement loose.
            if (chance(0.3) || model_.hypotheses().size() > 500) {
                quietCheck();
            }
        }
        if (planned == Ending::Completion) {
            return playToTheEnd();
        }
        return endBy(planned);
    }

    const std::vector<std::string>& log() const { return log_; }
    int bursts() const { return bursts_; }
    bool gaveUp() const { return gaveUp_; }
    int actions() const { return actions_; }

    // What is known when a failure is reported.
    std::string state() {
        std::string text = "    model: " + model_.describe();
        if (program_) {
            if (const auto status = program_->wait(0ms)) {
                text += "\n    the program has ended: " + status->describe();
            } else {
                text += "\n    the program is still running";
            }
        }
        return text;
    }

  private:
    // --- Randomness --------------------------------------------------------------------------

    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
    template <typename T>
    const T& oneOf(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(uniform(0, static_cast<int>(items.size()) - 1))];
    }

    Ending chooseEnding() {
        const int roll = uniform(0, 99);
        if (roll < 20) {
            return Ending::Space;
        }
        if (roll < 40) {
            return Ending::Return;
        }
        if (roll < 48) {
            return Ending::ButtonClick;
        }
        if (roll < 80) {
            return Ending::CloseBox;
        }
        return Ending::Completion;
    }

    void note(const std::string& line) {
        log_.push_back(std::to_string(since(began_).count()) + " ms  " + line);
        if (verbose_) {
            std::printf("      %s\n", log_.back().c_str());
        }
    }

    // --- Starting --------------------------------------------------------------------------------

    void start() {
        x_.pump(0ms);
        mappedBefore_ = x_.mapped().size();
        program_.emplace(Process::start(vesk_));
        const auto main = x_.waitForMainWindow(*program_, "Vesk", kStartTimeout);
        if (!main) {
            fail("no window titled Vesk was mapped within " +
                 std::to_string(kStartTimeout.count()) + " ms");
        }
        window_ = main->window;
        // What a window manager does with a newly mapped window: give it the keyboard.
        x_.focus(window_);
        const auto deadline = Clock::now() + kStartTimeout;
        for (;;) {
            const BoardView view = reader_.read(grab());
            if (std::all_of(view.cards.begin(), view.cards.end(),
                            [](const CardView& c) { return c.look == Look::Back; }) &&
                !view.revealShown) {
                break;
            }
            if (Clock::now() > deadline) {
                fail("the ten card backs never appeared: " + view.describe());
            }
            std::this_thread::sleep_for(10ms);
        }
        note("started, pid " + std::to_string(program_->pid()));
    }

    // --- Input -----------------------------------------------------------------------------------

    void movePointer(Point p) {
        x_.moveMouse(window_, p.x, p.y);
        ++tally_.xEvents;
        if (last_.valid) {
            last_.reach = std::max(
                last_.reach, std::max(std::abs(p.x - last_.at.x), std::abs(p.y - last_.at.y)));
        }
        pointer_ = p;
    }

    void leftPress(Point p) {
        movePointer(p);
        const auto from = Clock::now();
        x_.pressButton(1);
        const auto until = Clock::now();
        lastInput_ = until;
        ++tally_.xEvents;
        DoubleClick reading = DoubleClick::No;
        if (last_.valid && last_.button == 1 && last_.reach <= kDoubleClickReach &&
            from - last_.sentUntil < kSurelySingle) {
            const bool surely = last_.reach == 0 && last_.reading == DoubleClick::No &&
                                !last_.wheelSince && until - last_.sentFrom < kSurelyDouble;
            reading = surely ? DoubleClick::Yes : DoubleClick::Maybe;
        }
        last_ = LastPress{true, 1, p, from, until, reading, 0, false};
        lastLeftPress_ = p;
        model_.leftPress(p.x, p.y, reading);
        note("  left press " + show(p) +
             (reading == DoubleClick::Yes     ? " (ends a double-click)"
              : reading == DoubleClick::Maybe ? " (may end a double-click)"
                                              : ""));
    }

    void leftRelease(Point p) {
        if (p.x != pointer_.x || p.y != pointer_.y) {
            movePointer(p);
        }
        x_.releaseButton(1);
        lastInput_ = Clock::now();
        ++tally_.xEvents;
        model_.leftRelease(p.x, p.y);
        tally_.mostWays = std::max(tally_.mostWays, model_.hypotheses().size());
        note("  left release " + show(p) + " -> " + std::to_string(model_.hypotheses().size()) +
             " way(s)");
    }

    void leftClick(Point p) {
        ++actions_;
        leftPress(p);
        leftRelease(p);
    }

    void doubleClick(Point p) {
        ++actions_;
        note("  double-click:");
        leftPress(p);
        leftRelease(p);
        leftPress(p);
        leftRelease(p);
    }

    void holdClick(Point p, Millis held) {
        ++actions_;
        note("  press held " + std::to_string(held.count()) + " ms:");
        leftPress(p);
        std::this_thread::sleep_for(held);
        leftRelease(p);
    }

    void drag(Point from, Point to) {
        ++actions_;
        note("  drag:");
        leftPress(from);
        const Point middle{(from.x + to.x) / 2, (from.y + to.y) / 2};
        movePointer(middle);
        leftRelease(to);
    }

    // The middle or right button, or the wheel (buttons 4 and 5): none of them picks.
    void otherButton(unsigned button, Point p) {
        ++actions_;
        movePointer(p);
        const auto from = Clock::now();
        x_.pressButton(button);
        x_.releaseButton(button);
        lastInput_ = Clock::now();
        tally_.xEvents += 2;
        if (button <= 3) {
            last_ = LastPress{true, button, p, from, Clock::now(), DoubleClick::No, 0, false};
        } else {
            last_.wheelSince = true;
        }
        note("  button " + std::to_string(button) + " at " + show(p));
    }

    void harmlessKey() {
        ++actions_;
        const KeyChord& key = oneOf(keys_);
        if (key.modifier != nullptr) {
            x_.pressKey(Display::keysym(key.modifier));
        }
        x_.tapKey(key.name);
        if (key.modifier != nullptr) {
            x_.releaseKey(Display::keysym(key.modifier));
        }
        lastInput_ = Clock::now();
        tally_.xEvents += key.modifier != nullptr ? 4 : 2;
        note(std::string("  key ") + (key.modifier ? std::string(key.modifier) + "+" : "") +
             key.name);
    }

    // --- Aiming ----------------------------------------------------------------------------------

    Point inside(const Rect& r) {
        // Now and then right on the edge, where a pixel decides.
        if (chance(0.2)) {
            switch (uniform(0, 3)) {
                case 0:
                    return {r.x, uniform(r.y, r.bottom() - 1)};
                case 1:
                    return {r.right() - 1, uniform(r.y, r.bottom() - 1)};
                case 2:
                    return {uniform(r.x, r.right() - 1), r.y};
                default:
                    return {uniform(r.x, r.right() - 1), r.bottom() - 1};
            }
        }
        return {uniform(r.x, r.right() - 1), uniform(r.y, r.bottom() - 1)};
    }

    static bool nearRetire(Point p) {
        const Rect around{kRetire.x - 3, kRetire.y - 3, kRetire.w + 6, kRetire.h + 6};
        return around.contains(p.x, p.y);
    }

    // How many picks a left press at `p` may make: one if it lands on a card that may still be
    // on the board.
    int picksAt(Point p) const {
        const std::uint16_t onBoard = model_.possiblyOnBoard();
        for (int pos = 0; pos < kCards; ++pos) {
            if ((onBoard & (1u << pos)) != 0 && kCardRects[pos].contains(p.x, p.y)) {
                return 1;
            }
        }
        return 0;
    }

    std::vector<int> positions(std::uint16_t mask) const {
        std::vector<int> list;
        for (int pos = 0; pos < kCards; ++pos) {
            if ((mask & (1u << pos)) != 0) {
                list.push_back(pos);
            }
        }
        return list;
    }

    // A point for a left press: on a card, on a removed card's place, on the reveal, on a label,
    // on the bare window, anywhere; never on the retire button, which ends the game.
    Point aim() {
        for (;;) {
            const int roll = uniform(0, 99);
            Point p;
            const auto onBoard = positions(model_.possiblyOnBoard());
            const auto gone = positions(model_.surelyGone());
            if (roll < 45 && !onBoard.empty()) {
                p = inside(kCardRects[oneOf(onBoard)]);
            } else if (roll < 60 && !gone.empty()) {
                p = inside(kCardRects[oneOf(gone)]);
            } else if (roll < 72) {
                p = inside(kReveal);
            } else if (roll < 84) {
                p = inside(oneOf(std::vector<Rect>{kLabel1, kLabel2, kLabel3}));
            } else {
                p = inside(Rect{0, 0, kClientWidth, kClientHeight});
            }
            if (!nearRetire(p)) {
                return p;
            }
        }
    }

    // A point where a press picks nothing.
    Point aimAway() {
        for (;;) {
            const Point p = aim();
            if (picksAt(p) == 0) {
                return p;
            }
        }
    }

    // Two cards among `among` whose faces are known to be the halves of one word.
    std::optional<std::pair<int, int>> knownPair(std::uint16_t among) {
        std::vector<std::pair<int, int>> pairs;
        for (int a = 0; a < kCards; ++a) {
            for (int b = 0; b < kCards; ++b) {
                if (known_[a] >= 0 && known_[b] == partnerOf(known_[a]) &&
                    (among & (1u << a)) != 0 && (among & (1u << b)) != 0) {
                    pairs.emplace_back(a, b);
                }
            }
        }
        if (pairs.empty()) {
            return std::nullopt;
        }
        return oneOf(pairs);
    }

    void pause() {
        const int roll = uniform(0, 99);
        Millis gap;
        if (roll < 78) {
            gap = Millis(uniform(0, 15));
        } else if (roll < 96) {
            gap = Millis(uniform(15, 100));
        } else {
            gap = Millis(uniform(100, 600));
        }
        std::this_thread::sleep_for(gap);
    }

    // --- A burst ---------------------------------------------------------------------------------

    // Random input with no pause long enough for the delays. It makes fewer picks than there are
    // cards left, so the game cannot end during it: the closing box would take the input.
    void burst() {
        ++bursts_;
        int allowance = model_.fewestCardsLeft() - 1;
        const int count = uniform(3, 12);
        note("burst " + std::to_string(bursts_) + ": " + std::to_string(count) +
             " actions, at most " + std::to_string(std::max(allowance, 0)) + " picks");
        // A point for a left press, as long as the picks it may make (`picks` per card hit)
        // leave the game unfinished.
        auto aimWithin = [&](int picks) {
            Point p = aim();
            if (picks * picksAt(p) > allowance) {
                p = aimAway();
            }
            allowance -= picks * picksAt(p);
            return p;
        };
        enum Action { Click, Double, Hold, Drag, OtherButton, Wheel, Key, Again, Pair };
        std::discrete_distribution<int> action({36, 9, 1.5, 4, 6, 3, 28, 7, 5.5});
        for (int i = 0; i < count; ++i) {
            switch (action(rng_)) {
                case Click:
                    leftClick(aimWithin(1));
                    break;
                case Again: {
                    // The last place pressed once more: the open card again, a card just
                    // removed, a double-click or not, depending on the moment.
                    Point p = lastLeftPress_ ? *lastLeftPress_ : aim();
                    if (picksAt(p) > allowance) {
                        p = aimAway();
                    }
                    allowance -= picksAt(p);
                    leftClick(p);
                    break;
                }
                case Pair: {
                    // Two halves of a word seen earlier, found on purpose.
                    const auto pair = knownPair(model_.possiblyOnBoard());
                    if (pair && allowance >= 2) {
                        allowance -= 2;
                        leftClick(inside(kCardRects[pair->first]));
                        pause();
                        leftClick(inside(kCardRects[pair->second]));
                    } else {
                        leftClick(aimWithin(1));
                    }
                    break;
                }
                case Double:
                    doubleClick(aimWithin(2));
                    break;
                case Hold:
                    holdClick(aimWithin(1), Millis(uniform(200, 1100)));
                    break;
                case Drag: {
                    const Point from = aimWithin(1);
                    // Mostly a slip within the card, now and then off it.
                    const Point to =
                        chance(0.5)
                            ? Point{std::clamp(from.x + uniform(-8, 8), 0, kClientWidth - 1),
                                    std::clamp(from.y + uniform(-8, 8), 0, kClientHeight - 1)}
                            : aimAway();
                    drag(from, nearRetire(to) ? from : to);
                    break;
                }
                case OtherButton:
                    otherButton(chance(0.5) ? 2u : 3u, aim());
                    break;
                case Wheel:
                    otherButton(chance(0.5) ? 4u : 5u, aim());
                    break;
                default:
                    harmlessKey();
                    break;
            }
            pause();
        }
    }

    // --- Reading the board -----------------------------------------------------------------------

    Image grab() { return x_.grab(window_, 0, 0, kClientWidth, kClientHeight); }

    // The board once two grabs 40 ms apart agree, so that no half-drawn frame is judged.
    BoardView stableView() {
        const auto deadline = Clock::now() + kStableTimeout;
        Image before = grab();
        auto beforeAt = Clock::now();
        for (;;) {
            std::this_thread::sleep_for(40ms);
            Image now = grab();
            if (now.pixels == before.pixels) {
                viewAt_ = beforeAt;
                return reader_.read(now);
            }
            if (Clock::now() > deadline) {
                fail("the window never stopped changing for 40 ms");
            }
            before = std::move(now);
            beforeAt = Clock::now();
        }
    }

    // What every board the game shows must satisfy, whenever it is looked at.
    void checkInvariants(const BoardView& v) {
        const std::string seen = "\n    board: " + v.describe();
        for (int pos = 0; pos < kCards; ++pos) {
            const Look look = v.cards[pos].look;
            if (look == Look::Other) {
                fail("card " + std::to_string(pos) +
                     " shows neither its back, a face, nor the bare window" + seen);
            }
            if ((everGone_ & (1u << pos)) != 0 && (look == Look::Back || look == Look::Face)) {
                fail("card " + std::to_string(pos) + " is back on the board after its removal" +
                     seen);
            }
        }
        const int faces = v.facesUp();
        if (faces > 2) {
            fail(std::to_string(faces) + " faces are up at once" + seen);
        }
        if (v.revealShown) {
            if (!v.revealPair) {
                fail("the reveal shows no word's two halves" + seen);
            }
            for (const CardView& c : v.cards) {
                if (c.look == Look::Face && colourOf(c.value) != colourOf(*v.revealPair)) {
                    fail("a face of another colour is up while a found pair is shown" + seen);
                }
            }
        } else {
            if (faces == 2) {
                int a = -1, b = -1;
                for (const CardView& c : v.cards) {
                    if (c.look == Look::Face) {
                        (a < 0 ? a : b) = c.value;
                    }
                }
                if (partnerOf(a) == b) {
                    fail("a pair is up without being shown large" + seen);
                }
            }
            if (std::popcount(static_cast<unsigned>(v.goneMask())) % 2 != 0) {
                fail("an odd number of cards is gone" + seen);
            }
        }
    }

    // Takes in what a board shows: faces at their places, removed cards; and checks it against
    // what was seen before and against the ways the game may stand.
    void learnFrom(const BoardView& v) {
        const std::string seen = "\n    board: " + v.describe();
        for (int pos = 0; pos < kCards; ++pos) {
            const CardView& c = v.cards[pos];
            if (c.look != Look::Face) {
                continue;
            }
            if (known_[pos] >= 0 && known_[pos] != c.value) {
                fail("card " + std::to_string(pos) + " showed face " + std::to_string(known_[pos]) +
                     " before and shows face " + std::to_string(c.value) + " now" + seen);
            }
            for (int other = 0; other < kCards; ++other) {
                if (other != pos && known_[other] == c.value) {
                    fail("face " + std::to_string(c.value) + " was seen on cards " +
                         std::to_string(other) + " and " + std::to_string(pos) + seen);
                }
            }
            known_[pos] = c.value;
        }
        everGone_ |= v.goneMask();
        // A removed card went with its partner: where both are known, both are gone.
        for (int pos = 0; pos < kCards; ++pos) {
            if ((everGone_ & (1u << pos)) == 0 || known_[pos] < 0) {
                continue;
            }
            for (int other = 0; other < kCards; ++other) {
                const Look look = v.cards[other].look;
                if (known_[other] == partnerOf(known_[pos]) &&
                    (look == Look::Back || look == Look::Face)) {
                    fail("card " + std::to_string(pos) + " was removed and its partner, card " +
                         std::to_string(other) + ", is still on the board" + seen);
                }
            }
        }
        if (!model_.learn(known_)) {
            fail(
                "the faces seen fit no deal together with any way the input could have been "
                "taken" +
                seen);
        }
        if (!model_.sawGone(everGone_)) {
            fail("the cards gone are more than any way the input could have been taken removes" +
                 seen);
        }
    }

    // No window but the game's own and, when one is due, its box.
    void checkWindows() {
        x_.pump(0ms);
        const auto& mapped = x_.mapped();
        for (std::size_t i = mappedBefore_; i < mapped.size(); ++i) {
            if (mapped[i].window != window_) {
                fail("a window nobody asked for was mapped: \"" + mapped[i].title + "\" (pid " +
                     std::to_string(mapped[i].pid) + ")");
            }
        }
    }

    static SeenBoard seen(const BoardView& v) {
        SeenBoard board;
        board.reveal = v.revealShown;
        for (int pos = 0; pos < kCards; ++pos) {
            switch (v.cards[pos].look) {
                case Look::Back:
                    board.cards[pos] = Seen::Back;
                    break;
                case Look::Face:
                    board.cards[pos] = Seen::Face;
                    break;
                case Look::Gone:
                    board.cards[pos] = Seen::Gone;
                    break;
                default:
                    board.cards[pos] = Seen::Hidden;
                    break;
            }
        }
        return board;
    }

    // A board read, checked on its own and against what was seen before.
    BoardView look() {
        const BoardView v = stableView();
        ++tally_.checks;
        const std::string described = v.describe();
        if (described != lastNoted_) {
            note("board: " + described);
            lastNoted_ = described;
        }
        checkInvariants(v);
        learnFrom(v);
        checkWindows();
        return v;
    }

    // The board after a burst must be one that the input can have led to: a state some order of
    // the input and the timers reaches, its waiting turn carried out or not. The program may still
    // be working through the input, so an earlier state is given time to pass.
    BoardView checkBoard() {
        BoardView v = look();
        while (!model_.mayShow(seen(v))) {
            if (Clock::now() - lastInput_ > kQuiet + kSettleTimeout) {
                fail(std::to_string(since(lastInput_).count()) +
                     " ms after the last input the board shows a state that no order of the "
                     "input and the timers leads to\n    board: " +
                     v.describe());
            }
            std::this_thread::sleep_for(20ms);
            v = look();
        }
        return v;
    }

    static std::string unsettled(const BoardView& v) {
        std::string faces;
        for (int pos = 0; pos < kCards; ++pos) {
            if (v.cards[pos].look == Look::Face) {
                faces += std::to_string(pos) + " ";
            }
        }
        return v.revealShown ? "the found pair shown with faces " + faces
                             : "the faces " + faces + "up";
    }

    // With no input for longer than the longest delay, every turn must have been carried out: at
    // most the open first pick is up, the reveal is gone, and the board is the one that the input
    // leads to. A waiting turn must go within its delay of being first seen, with room to spare.
    void quietCheck() {
        ++tally_.quietChecks;
        note("quiet for at least " + std::to_string(kQuiet.count()) + " ms");
        std::string waiting;
        Clock::time_point waitingSince;
        for (;;) {
            const BoardView v = look();
            const bool atRest = !v.revealShown && v.facesUp() <= 1;
            if (!atRest) {
                const std::string now = unsettled(v);
                if (now != waiting) {
                    waiting = now;
                    waitingSince = viewAt_;
                }
                const Millis bound =
                    v.revealShown ? kRemovalDelay + kDelaySlack : kFlipBackDelay + kDelaySlack;
                if (Clock::now() - waitingSince > bound) {
                    fail(waiting + " stayed for " + std::to_string(since(waitingSince).count()) +
                         " ms without input, longer than the delay of " +
                         std::to_string((bound - kDelaySlack).count()) + " ms");
                }
            } else if (Clock::now() - lastInput_ >= kQuiet) {
                int open = -1;
                for (int pos = 0; pos < kCards; ++pos) {
                    if (v.cards[pos].look == Look::Face) {
                        open = pos;
                    }
                }
                Model settled = model_;
                if (settled.settleTo(v.goneMask(), open)) {
                    model_ = std::move(settled);
                    note("at rest as the input leads to");
                    return;
                }
            }
            if (Clock::now() - lastInput_ > kQuiet + kSettleTimeout) {
                fail(std::to_string(since(lastInput_).count()) +
                     " ms after the last input the board is not at rest in the state the input "
                     "leads to\n    board: " +
                     v.describe());
            }
            std::this_thread::sleep_for(20ms);
        }
    }

    // --- Ending ----------------------------------------------------------------------------------

    std::vector<TopLevel> boxesMapped() {
        x_.pump(0ms);
        std::vector<TopLevel> boxes;
        const auto& mapped = x_.mapped();
        for (std::size_t i = mappedBefore_; i < mapped.size(); ++i) {
            if (mapped[i].window != window_) {
                boxes.push_back(mapped[i]);
            }
        }
        return boxes;
    }

    // A box that must come: the right one, alone, over the window, holding the program until
    // Return dismisses it; then the program ends with status 0.
    void expectBox(BoxKind kind, const std::string& why,
                   const std::function<void()>& whileUp = {}) {
        const auto box = x_.waitForMessageBox(*program_, window_, kBoxTimeout);
        if (!box) {
            fail(why + " and no box came within " + std::to_string(kBoxTimeout.count()) + " ms");
        }
        if (box->title != "Vesk" || box->transientFor != window_) {
            fail("the box is titled \"" + box->title + "\" and is not over the game window");
        }
        const auto boxes = boxesMapped();
        if (boxes.size() != 1) {
            fail(std::to_string(boxes.size()) + " windows were mapped besides the game's");
        }
        if (!program_->running()) {
            fail("the program ended while its box was up");
        }
        if (kind == BoxKind::Completion) {
            // The box may be up before the window has drawn the last pair's removal.
            const auto deadline = Clock::now() + kStableTimeout;
            while (!reader_.allGone(grab())) {
                if (Clock::now() > deadline) {
                    fail("cards are left on the board behind the closing box: " +
                         reader_.read(grab()).describe());
                }
                std::this_thread::sleep_for(20ms);
            }
        }
        if (whileUp) {
            whileUp();
        }
        // A window manager hands the keyboard to a new dialog; keep the pointer off it so that its
        // look does not depend on where the last click was.
        x_.moveMouse(x_.root(), 1020, 764);
        x_.focus(box->window);
        checkBoxLook(kind, box->window);
        x_.tapKey("Return");
        tally_.xEvents += 3;
        expectExit("its box was dismissed");
        if (boxesMapped().size() != 1) {
            fail("another window was mapped after the box");
        }
    }

    void checkBoxLook(BoxKind kind, WindowId box) {
        const auto deadline = Clock::now() + kStableTimeout;
        Image before = x_.grab(box);
        Image look;
        for (;;) {
            std::this_thread::sleep_for(60ms);
            look = x_.grab(box);
            if (look.width == before.width && look.height == before.height &&
                look.pixels == before.pixels) {
                break;
            }
            if (Clock::now() > deadline) {
                fail("the box never stopped changing");
            }
            before = look;
        }
        // The text, above the button: the button's look follows focus and activation.
        look.height = look.height * 2 / 5;
        look.pixels.resize(static_cast<std::size_t>(look.width * look.height));
        const auto alike = [](const Image& a, const Image& b) {
            if (a.width != b.width || a.height != b.height) {
                return false;
            }
            return meanDifference(a, 0, 0, b) < 1.0;
        };
        const BoxKind other = kind == BoxKind::Retire ? BoxKind::Completion : BoxKind::Retire;
        const char* name = kind == BoxKind::Retire ? "retire" : "closing";
        const auto firstOfKind = looks_.first.find(kind);
        if (firstOfKind == looks_.first.end()) {
            const auto firstOfOther = looks_.first.find(other);
            if (firstOfOther != looks_.first.end() && alike(look, firstOfOther->second)) {
                fail(std::string("the ") + name + " box looks like the other kind of box");
            }
            looks_.first.emplace(kind, look);
        } else if (!alike(look, firstOfKind->second)) {
            fail(std::string("this ") + name + " box does not look like the first one (" +
                 std::to_string(look.width) + "x" + std::to_string(look.height) + " against " +
                 std::to_string(firstOfKind->second.width) + "x" +
                 std::to_string(firstOfKind->second.height) + ")");
        }
    }

    void expectExit(const std::string& after) {
        const auto status = program_->wait(kExitTimeout);
        if (!status) {
            fail("the program did not end within " + std::to_string(kExitTimeout.count()) +
                 " ms after " + after);
        }
        if (!status->exitedWith(0)) {
            fail("after " + after + " the program " + status->describe());
        }
        note("ended: " + status->describe());
    }

    // While the box is up the window takes no input, and no timer of the game runs: for a while
    // no second box may come, and the program must wait.
    void watchBoxAlone(Millis watch) {
        const auto until = Clock::now() + watch;
        while (Clock::now() < until) {
            if (boxesMapped().size() > 1) {
                fail("a second box came while the first was up");
            }
            if (!program_->running()) {
                fail("the program ended while its box was up");
            }
            std::this_thread::sleep_for(20ms);
        }
    }

    // A card to hold the mouse button on while retiring: the partner of the open card if it is
    // known, so that the release, should it get through, would find a pair.
    Point cardToHold() {
        Hypothesis s;
        if (model_.agreed(s) && s.open >= 0 && s.pending == Pending::None && known_[s.open] >= 0) {
            for (int pos = 0; pos < kCards; ++pos) {
                if (known_[pos] == partnerOf(known_[s.open])) {
                    return inside(kCardRects[pos]);
                }
            }
        }
        const auto onBoard = positions(model_.possiblyOnBoard());
        return onBoard.empty() ? aimAway() : inside(kCardRects[oneOf(onBoard)]);
    }

    Ending endBy(Ending ending) {
        ++actions_;
        switch (ending) {
            case Ending::Space:
            case Ending::Return: {
                const char* key = ending == Ending::Space ? "space" : "Return";
                const std::string why =
                    ending == Ending::Space ? "space was pressed" : "Enter was pressed";
                const int variant = uniform(0, 9);
                if (variant < 2) {
                    // With the mouse button held down on a card: its release comes while the box
                    // is up and must not reach the card.
                    leftPress(cardToHold());
                    note(std::string("key ") + key + " while the button is held");
                    x_.tapKey(key);
                    tally_.xEvents += 2;
                    expectBox(BoxKind::Retire, why, [&] {
                        x_.releaseButton(1);
                        ++tally_.xEvents;
                        note("left release behind the box");
                        watchBoxAlone(kRemovalDelay + 300ms);
                    });
                } else if (variant < 4) {
                    // Twice in a row: the second press reaches the box, if anything.
                    note(std::string("key ") + key + " twice");
                    x_.tapKey(key);
                    std::this_thread::sleep_for(Millis(uniform(0, 60)));
                    x_.tapKey(key);
                    tally_.xEvents += 4;
                    expectOneBoxAfterTwoPresses(why);
                } else {
                    note(std::string("key ") + key);
                    x_.tapKey(key);
                    tally_.xEvents += 2;
                    expectBox(BoxKind::Retire, why);
                }
                break;
            }
            case Ending::ButtonClick: {
                const Point centre{kRetire.x + kRetire.w / 2, kRetire.y + kRetire.h / 2};
                if (chance(0.3)) {
                    note("double-click on the retire button");
                    x_.click(window_, centre.x, centre.y);
                    x_.click(window_, centre.x, centre.y);
                    tally_.xEvents += 5;
                    expectOneBoxAfterTwoPresses("the retire button was double-clicked");
                } else {
                    note("click on the retire button");
                    x_.click(window_, centre.x, centre.y);
                    tally_.xEvents += 3;
                    expectBox(BoxKind::Retire, "the retire button was clicked");
                }
                break;
            }
            case Ending::CloseBox: {
                note("close box");
                x_.sendDeleteWindow(window_);
                ++tally_.xEvents;
                // The game ends silently: no box, whatever was pending.
                const auto deadline = Clock::now() + kExitTimeout;
                while (program_->running() && Clock::now() < deadline) {
                    if (!boxesMapped().empty()) {
                        fail("a box was shown after the close box: \"" +
                             boxesMapped().front().title + "\"");
                    }
                    std::this_thread::sleep_for(10ms);
                }
                expectExit("the close box");
                if (!boxesMapped().empty()) {
                    fail("a box was shown after the close box");
                }
                break;
            }
            case Ending::Completion:
                fail("the game cannot be ended at will by finding the last pair");
        }
        return ending;
    }

    // The retire box after the retire button was pressed twice in a row: one box, which the
    // second press may already have dismissed (it is the box's default button that takes it),
    // and never a second one.
    void expectOneBoxAfterTwoPresses(const std::string& why) {
        const auto deadline = Clock::now() + kBoxTimeout;
        while (boxesMapped().empty()) {
            if (!program_->running()) {
                fail(why + " and the program ended without a box");
            }
            if (Clock::now() > deadline) {
                fail(why + " and no box came within " + std::to_string(kBoxTimeout.count()) +
                     " ms");
            }
            std::this_thread::sleep_for(10ms);
        }
        // Time for the second press to land.
        const auto settled = Clock::now() + 500ms;
        while (program_->running() && Clock::now() < settled) {
            if (boxesMapped().size() > 1) {
                fail("a second box came: " + why);
            }
            std::this_thread::sleep_for(10ms);
        }
        if (program_->running()) {
            const auto box = x_.waitForMessageBox(*program_, window_, kBoxTimeout);
            if (!box) {
                fail("the box went away and the program did not end: " + why);
            }
            note("the box is still up: Return");
            x_.focus(box->window);
            x_.tapKey("Return");
            tally_.xEvents += 2;
        } else {
            note("the second press dismissed the box");
        }
        expectExit("its box was dismissed");
        if (boxesMapped().size() != 1) {
            fail(std::to_string(boxesMapped().size()) + " boxes came: " + why);
        }
    }

    // When the input so far may have found the last pair, no more input: the closing box must
    // come if every way the game may stand has found it, and may come if some have.
    std::optional<Ending> completionIfDue() {
        if (!model_.completionPossible()) {
            return std::nullopt;
        }
        const bool certain = model_.completionCertain();
        note(certain ? "the last pair is found: waiting for the closing box"
                     : "the last pair may be found: waiting for a box");
        const auto box =
            x_.waitForMessageBox(*program_, window_, certain ? kBoxTimeout : kQuiet + 3s);
        if (!box) {
            if (certain || !model_.keepCompleted(false)) {
                fail("the last pair was found and no closing box came within " +
                     std::to_string((certain ? kBoxTimeout : kQuiet + 3s).count()) + " ms");
            }
            return std::nullopt;
        }
        if (!model_.keepCompleted(true)) {
            fail("a box came although the game cannot be over");
        }
        expectBox(BoxKind::Completion, "the last pair was found");
        return Ending::Completion;
    }

    // Plays on to the last pair like a player who remembers every face seen, and quickly: the
    // picks of a turn come together, without waiting for the last turn's delay. A turn is the
    // partner of the open card, a pair known from earlier turns, or two cards not seen yet.
    Ending playToTheEnd() {
        note("playing on to the end");
        int guesses = 0;
        for (int step = 0; step < 40; ++step) {
            const BoardView v = checkBoard();
            if (auto ended = completionIfDue()) {
                return *ended;
            }
            // The player goes by the likeliest state while the ways the game may stand differ
            // (a pick hidden under the reveal, a press that may have been a double-click); what
            // the picks then do is checked all the same. When they keep differing, it waits.
            Hypothesis s;
            if (model_.agreed(s)) {
                guesses = 0;
            } else if (++guesses <= 2) {
                s = likeliest(v);
            } else {
                quietCheck();
                continue;
            }
            const auto [first, second] = nextPicks(s);
            if (first < 0) {
                // Every card worth picking lies under the found pair shown large: let it go.
                waitForRemoval();
                continue;
            }
            if (chance(0.05)) {
                quietCheck();  // the turn before, left to its timer
            }
            pickCentre(first);
            if (second >= 0) {
                pickCentre(second);
                // Now and then one of the pair just found once more, before it has gone.
                if (known_[first] >= 0 && known_[second] == partnerOf(known_[first]) &&
                    model_.fewestCardsLeft() > 0 && chance(0.3)) {
                    pickCentre(chance(0.5) ? first : second);
                }
            }
        }
        ++tally_.finisherGaveUp;
        gaveUp_ = true;
        note("the player gave up finding the pairs");
        return endBy(Ending::Space);
    }

    // The way the game may stand that agrees best with a board seen.
    Hypothesis likeliest(const BoardView& v) const {
        const Hypothesis* best = nullptr;
        int bestScore = -1;
        for (const Hypothesis& h : model_.hypotheses()) {
            int score = 0;
            for (int pos = 0; pos < kCards; ++pos) {
                const bool waiting =
                    h.pending != Pending::None && (pos == h.first || pos == h.second);
                Look expected = Look::Back;
                if ((h.gone & (1u << pos)) != 0) {
                    expected = Look::Gone;
                } else if (waiting || pos == h.open) {
                    expected = Look::Face;
                }
                const Look seen = v.cards[pos].look;
                score += seen == expected || (waiting && seen != Look::Other) ? 1 : 0;
            }
            if (score > bestScore) {
                bestScore = score;
                best = &h;
            }
        }
        return *best;
    }

    // Watches the board until the waiting removal is seen done, or comes to rest otherwise.
    void waitForRemoval() {
        const auto deadline = Clock::now() + kQuiet;
        Hypothesis s;
        while (Clock::now() < deadline) {
            checkBoard();
            if (model_.agreed(s) && s.pending != Pending::Removal) {
                return;
            }
        }
        quietCheck();
    }

    void pickCentre(int pos) {
        const Rect& r = kCardRects[pos];
        leftClick({r.x + r.w / 2, r.y + r.h / 2});
    }

    // The next turn of a remembering player: the partner of the open card if it is known, else
    // a pair known from earlier turns, else cards not seen yet. While a found pair is shown, the
    // cards under it cannot be reached. {-1, -1} if every candidate lies there.
    std::pair<int, int> nextPicks(const Hypothesis& s) const {
        const bool revealMayShow = s.pending == Pending::Removal;
        auto available = [&](int pos) {
            const bool waiting = s.pending != Pending::None && (pos == s.first || pos == s.second);
            const bool underReveal =
                revealMayShow && kReveal.contains(kCardRects[pos].x + kCardRects[pos].w / 2,
                                                  kCardRects[pos].y + kCardRects[pos].h / 2);
            return (s.gone & (1u << pos)) == 0 && !waiting && !underReveal && pos != s.open;
        };
        auto partnerPosition = [&](int pos) {
            if (known_[pos] < 0) {
                return -1;
            }
            for (int other = 0; other < kCards; ++other) {
                if (known_[other] == partnerOf(known_[pos])) {
                    return other;
                }
            }
            return -1;
        };
        std::vector<int> unseen;
        std::vector<int> any;
        for (int pos = 0; pos < kCards; ++pos) {
            if (available(pos)) {
                any.push_back(pos);
                if (known_[pos] < 0) {
                    unseen.push_back(pos);
                }
            }
        }
        if (s.open >= 0) {
            const int partner = partnerPosition(s.open);
            if (partner >= 0 && available(partner)) {
                return {partner, -1};
            }
            if (!unseen.empty()) {
                return {unseen.front(), -1};
            }
            return {any.empty() ? -1 : any.front(), -1};
        }
        for (int pos : any) {
            const int partner = partnerPosition(pos);
            if (partner >= 0 && available(partner)) {
                return {pos, partner};
            }
        }
        if (unseen.size() >= 2) {
            return {unseen[0], unseen[1]};
        }
        if (!unseen.empty()) {
            return {unseen.front(), -1};
        }
        return {any.empty() ? -1 : any.front(), -1};
    }

    Display& x_;
    const BoardReader& reader_;
    BoxLooks& looks_;
    const std::vector<KeyChord>& keys_;
    Tally& tally_;
    const std::string& vesk_;
    std::mt19937_64 rng_;
    bool verbose_;

    std::optional<Process> program_;
    WindowId window_ = 0;
    std::size_t mappedBefore_ = 0;
    Model model_;
    Knowledge known_;
    std::uint16_t everGone_ = 0;
    LastPress last_;
    Point pointer_;
    Clock::time_point viewAt_;     // when the last view read was first on the screen
    Clock::time_point lastInput_;  // when the last input was sent
    std::string lastNoted_;
    std::optional<Point> lastLeftPress_;
    std::vector<std::string> log_;
    Clock::time_point began_ = Clock::now();
    int bursts_ = 0;
    int actions_ = 0;
    bool gaveUp_ = false;
};

// --- The command line ----------------------------------------------------------------------------

struct Options {
    std::string vesk;
    std::uint64_t seed = 0;
    int games = 20;
    int only = -1;
    bool verbose = false;
};

std::optional<std::uint64_t> number(const char* text) {
    if (text == nullptr || *text == '\0') {
        return std::nullopt;
    }
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (*end != '\0') {
        return std::nullopt;
    }
    return value;
}

[[noreturn]] void usage(const char* why) {
    std::fprintf(
        stderr,
        "vesk_storm: %s\n"
        "usage: vesk_storm [--seed N] [--games N] [--only GAME] [--verbose] <path to vesk>\n"
        "       VESK_STORM_SEED and VESK_STORM_GAMES stand in for --seed and --games\n",
        why);
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options o;
    std::optional<std::uint64_t> seed = number(std::getenv("VESK_STORM_SEED"));
    if (const auto games = number(std::getenv("VESK_STORM_GAMES"))) {
        o.games = static_cast<int>(*games);
    }
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() {
            const auto v = i + 1 < argc ? number(argv[++i]) : std::nullopt;
            if (!v) {
                usage((arg + " wants a number").c_str());
            }
            return *v;
        };
        if (arg == "--seed") {
            seed = value();
        } else if (arg == "--games") {
            o.games = static_cast<int>(value());
        } else if (arg == "--only") {
            o.only = static_cast<int>(value());
        } else if (arg == "--verbose") {
            o.verbose = true;
        } else if (!arg.empty() && arg[0] == '-') {
            usage(("unknown option " + arg).c_str());
        } else if (o.vesk.empty()) {
            o.vesk = arg;
        } else {
            usage("more than one program given");
        }
    }
    if (o.vesk.empty()) {
        usage("no program given");
    }
    o.seed = seed
                 ? *seed
                 : static_cast<std::uint64_t>(Clock::now().time_since_epoch().count()) % 1000000007;
    return o;
}

// Keys the virtual keyboard lacks are left out, not failed on.
std::vector<KeyChord> availableKeys(Display& x) {
    std::vector<KeyChord> keys;
    for (const KeyChord& key : kHarmlessKeys) {
        try {
            if (key.modifier != nullptr) {
                x.pressKey(Display::keysym(key.modifier));
                x.releaseKey(Display::keysym(key.modifier));
            }
            x.pressKey(Display::keysym(key.name));
            x.releaseKey(Display::keysym(key.name));
            keys.push_back(key);
        } catch (const std::invalid_argument& e) {
            std::printf("storm: leaving out the key %s: %s\n", key.name, e.what());
        }
    }
    return keys;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    // The program under test must open windows on the X server, whatever the caller's setting.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // QImage reads the reference pictures; it needs the application object, not a display.
    int qtArgc = 1;
    QCoreApplication app(qtArgc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    std::printf("storm: seed %llu, %d game(s) (rerun with --seed %llu or VESK_STORM_SEED=%llu)\n",
                static_cast<unsigned long long>(options.seed), options.games,
                static_cast<unsigned long long>(options.seed),
                static_cast<unsigned long long>(options.seed));
    const auto began = Clock::now();
    Display x;
    const BoardReader reader;
    const std::vector<KeyChord> keys = availableKeys(x);
    BoxLooks looks;
    Tally tally;

    for (int g = 1; g <= options.games; ++g) {
        if (options.only >= 0 && g != options.only) {
            continue;
        }
        const auto gameBegan = Clock::now();
        std::seed_seq gameSeed{static_cast<std::uint32_t>(options.seed),
                               static_cast<std::uint32_t>(options.seed >> 32),
                               static_cast<std::uint32_t>(g)};
        Game game(x, reader, looks, keys, tally, options.vesk, gameSeed, options.verbose);
        ++tally.games;
        std::string failure;
        Ending ending = Ending::CloseBox;
        try {
            ending = game.play();
        } catch (const std::exception& e) {
            failure = e.what();
        }
        tally.actions += game.actions();
        const auto took = since(gameBegan);
        const auto& log = game.log();
        auto printLog = [&](std::size_t steps) {
            const std::size_t from = log.size() > steps ? log.size() - steps : 0;
            std::printf("    the game's last %zu steps:\n", log.size() - from);
            for (std::size_t i = from; i < log.size(); ++i) {
                std::printf("      %s\n", log[i].c_str());
            }
        };
        if (failure.empty()) {
            ++tally.passed;
            ++tally.endings[ending];
            std::printf("game %d: %d burst(s), %d actions, ended by %s: ok (%.1f s)\n", g,
                        game.bursts(), game.actions(), endingName(ending),
                        static_cast<double>(took.count()) / 1000.0);
            if (game.gaveUp()) {
                // No fault, but the player should have found the pairs: show how it went.
                std::printf("    the player gave up finding the pairs\n");
                printLog(60);
            }
        } else {
            ++tally.failed;
            std::printf("game %d: FAILED after %d burst(s), %d actions (%.1f s): %s\n%s\n", g,
                        game.bursts(), game.actions(), static_cast<double>(took.count()) / 1000.0,
                        failure.c_str(), game.state().c_str());
            printLog(80);
        }
    }

    const double seconds = static_cast<double>(since(began).count()) / 1000.0;
    std::printf(
        "storm: seed %llu: %d game(s), %ld actions (%ld X input events), %ld boards "
        "checked (%ld after a quiet period) in %.1f s\n",
        static_cast<unsigned long long>(options.seed), tally.games, tally.actions, tally.xEvents,
        tally.checks, tally.quietChecks, seconds);
    std::printf("storm: ended by");
    for (const Ending e : {Ending::Space, Ending::Return, Ending::ButtonClick, Ending::CloseBox,
                           Ending::Completion}) {
        std::printf(" %s: %d;", endingName(e), tally.endings[e]);
    }
    std::printf(" games where the player gave up finding pairs and retired: %d\n",
                tally.finisherGaveUp);
    std::printf("storm: at most %zu ways a game could stand at once\n", tally.mostWays);
    std::printf("%d passed, %d failed\n", tally.passed, tally.failed);
    return tally.failed == 0 && tally.passed > 0 ? 0 : 1;
}
