// Memory by screen scale: the game's peak resident set (VmHWM) with the screen scale at 1x and at
// 2x (QT_SCALE_FACTOR) after start, after all ten cards have been turned and after a found pair
// has been shown large, for this build and, with --other, another.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "options.h"
#include "xdriver.h"

namespace bench {

// The peak resident set of one game at one screen scale, MiB.
struct ScaleRun {
    double started = 0;   // the window up for a moment
    double turned = 0;    // every card turned up once
    double revealed = 0;  // a found pair shown large
};

struct ScaleResults {
    // By build (0: this one, 1: the other) and scale (0: 1x, 1: 2x).
    std::array<std::array<std::vector<ScaleRun>, 2>, 2> runs;
};

ScaleResults measureScale(vesk::xdriver::Display& x, const Options& o,
                          const std::vector<std::string>& env);

}  // namespace bench
