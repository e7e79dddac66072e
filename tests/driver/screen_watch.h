// Watching parts of the screen until they show something, and telling when they first did: the
// one poll the turns, the benchmark's start-up and its floors time the screen by.
#pragma once

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "xdriver.h"

namespace vesk::xdriver {

// When a watch first saw what it waited for. It reached the screen after `before` and by `at`.
struct Seen {
    Clock::time_point before;  // the last read that did not show it, or the watch's start
    Clock::time_point at;      // the end of the read that showed it
    // Half-way between the two: the estimate of when it reached the screen.
    Clock::time_point estimate() const { return before + (at - before) / 2; }
};

struct Watch {
    std::chrono::microseconds interval{5000};  // between the end of one read and the next
    Millis timeout{5000};
    // When not empty, a watch that runs out keeps what it last read as <prefix><n>.ppm (one file
    // per region) and names the files.
    std::string keepLastReadAs;
    // When given, a watch whose window has gone throws ProgramEnded if this program has ended.
    process::Process* program = nullptr;
};

// Thrown by a watch that ran out.
struct WatchTimeout : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using RegionsDone = std::function<bool(const std::vector<Image>&)>;

// Reads `regions` of `window` (in its client area; on the screen for the root window), one grab
// each, every `how.interval` until `done` holds for what was read. Throws WatchTimeout, saying
// the screen never showed `what`, after `how.timeout`.
Seen watchRegions(Display& x, WindowId window, const std::vector<oracle::Rect>& regions,
                  const Watch& how, const RegionsDone& done, const std::string& what);

}  // namespace vesk::xdriver
