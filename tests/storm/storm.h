// What the parts of the input storm share: its bounds and delays, a point in the window, how a
// game ends, what a game found wrong, and the tally of a run.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

#include "model.h"
#include "screen_board.h"
#include "xdriver.h"

namespace vesk::storm {

using namespace std::chrono_literals;
using process::Process;
using screen::BoardReader;
using screen::BoardView;
using screen::CardView;
using screen::Look;
using screen::meanDifference;
using xdriver::Clock;
using xdriver::Display;
using xdriver::Image;
using xdriver::Millis;
using xdriver::TopLevel;
using xdriver::WindowId;

// Longer than the longest delay of the game (the removal's), with room for timer slack.
inline constexpr Millis kQuiet = kRemovalDelay + 150ms;
// Bounds for what must come eventually. They only run out when something is wrong, so they are
// generous enough for a sanitizer build on a loaded machine.
inline constexpr Millis kStartTimeout = 20s;
inline constexpr Millis kBoxTimeout = 10s;
inline constexpr Millis kExitTimeout = 10s;
inline constexpr Millis kSettleTimeout = 8s;
inline constexpr Millis kStableTimeout = 8s;
// How much longer than its delay (kFlipBackDelay, kRemovalDelay) a waiting turn may be seen
// before that counts as a fault: room for a slow start of the timer and for the repaint.
inline constexpr Millis kDelaySlack = 700ms;
// The double-click interval of Qt on a desktop without settings is 400 ms and its distance 5 px.
// Presses further apart than these bounds surely make no double-click; closer ones surely do.
inline constexpr Millis kSurelySingle = 1000ms;
inline constexpr Millis kSurelyDouble = 250ms;
inline constexpr int kDoubleClickReach = 10;

struct Point {
    int x = 0, y = 0;
};

inline std::string show(Point p) {
    return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

inline Millis since(Clock::time_point start) {
    return std::chrono::duration_cast<Millis>(Clock::now() - start);
}

// A fault of the program: what was expected and what was seen.
struct GameFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void fail(const std::string& what) {
    throw GameFailure(what);
}

enum class Ending { Space, Return, ButtonClick, CloseBox, Completion };

inline const char* endingName(Ending e) {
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

}  // namespace vesk::storm
