/*
 * Turns maps card positions to rectangles scaled from oracle::kCardRects, clicks their centres
 * through the display and times the screen's answer with watchRegions. pick waits for one place to
 * stop matching the back image, and settle waits for two places to both match the back again or
 * both turn uniformly pink. lastClicked_ and lastClickAt_ carry state from one click to the next,
 * so that presses on the same card are spaced out.
 */
#include "turns.h"

#include <thread>
#include <utility>

#include "oracle.h"
#include "screen_board.h"

namespace vesk::driver {

namespace {

// Longer than any double-click interval a desktop sets.
constexpr Millis kDoubleClickGap{600};

}  // namespace

Turns::Turns(xdriver::Display& x, xdriver::WindowId window, xdriver::Image back, int scale,
             TurnOptions options, process::Process* program)
    : x_(x),
      window_(window),
      back_(std::move(back)),
      scale_(scale),
      options_(std::move(options)),
      program_(program) {}

oracle::Rect Turns::place(int pos) const {
    return oracle::kCardRects[pos].scaled(scale_);
}

xdriver::Watch Turns::watch(Millis timeout) const {
    return {options_.poll, timeout, options_.keepLastReadAs, program_};
}

Clock::time_point Turns::click(int pos) {
    if (pos == lastClicked_) {
        // Sleeps until 600 ms after the previous press, which returns at once if that time has
        // passed. For example, a repeat click 200 ms after the last one waits 400 ms.
        std::this_thread::sleep_until(lastClickAt_ + kDoubleClickGap);
    }
    const oracle::Rect r = place(pos);
    x_.moveMouse(window_, r.centreX(), r.centreY());
    if (options_.pointerRest.count() > 0) {
        std::this_thread::sleep_for(options_.pointerRest);
    }
    lastClicked_ = pos;
    // The time kept is when the press was sent, taken before the sync, so the program cannot have
    // received the press earlier.
    lastClickAt_ = x_.clickHere(1);
    return lastClickAt_;
}

Pick Turns::pick(int pos) {
    Pick p;
    p.pos = pos;
    p.clickedAt = click(pos);
    p.shown = xdriver::watchRegions(
        x_, window_, {place(pos)}, watch(options_.faceTimeout),
        [&](const std::vector<xdriver::Image>& s) {
            // Each read overwrites p.place, so when the watch returns it holds the read that
            // showed the face.
            p.place = s[0];
            return !(s[0] == back_);
        },
        "the face of card " + std::to_string(pos) + ", clicked");
    // The colour is judged over the whole grabbed place, which starts at its own origin.
    p.colour = screen::faceColour(p.place, oracle::Rect{0, 0, p.place.width, p.place.height});
    return p;
}

Settled Turns::settle(int first, int second) {
    Settled s;
    Clock::time_point lastRead{};
    s.at = xdriver::watchRegions(
        x_, window_, {place(first), place(second)}, watch(options_.settleTimeout),
        [&](const std::vector<xdriver::Image>& shots) {
            const Clock::time_point now = Clock::now();
            // The default time_point marks that there is no earlier read yet, so n reads give n-1
            // gaps.
            if (lastRead != Clock::time_point{}) {
                s.readGaps.push_back(now - lastRead);
            }
            lastRead = now;
            // Both backs is checked first and ends the watch as a miss. Any other read marks the
            // turn as tentatively Paired and keeps watching until both places are pink, so on
            // timeout the outcome reflects the last read.
            if (shots[0] == back_ && shots[1] == back_) {
                s.outcome = Outcome::Missed;
                return true;
            }
            s.outcome = Outcome::Paired;
            return shots[0].uniform(oracle::kPink) && shots[1].uniform(oracle::kPink);
        },
        "cards " + std::to_string(first) + " and " + std::to_string(second) +
            " both turned back or both gone");
    return s;
}

}  // namespace vesk::driver
