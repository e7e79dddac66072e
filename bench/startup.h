// Start-up: exec to the window being mapped (MapNotify on the root window) and to its first frame
// on the screen, and the peak resident set (VmHWM) once the window has been up for a moment; for
// the game, another build of it (--other) and the two floors, in turn.
#pragma once

#include <string>
#include <vector>

#include "options.h"
#include "xdriver.h"

namespace bench {

// One program's start-ups, run by run.
struct StartupSeries {
    enum class Kind { Game, EmptyFloor, JapaneseFloor };
    Kind kind;
    std::string name;  // as the report shows it
    std::string program;
    std::string title;  // of its window
    std::vector<double> mapMs, paintMs, peakMiB;
};

// The programs measured, in the report's order: vesk, then other (with --other), then the empty
// floor, then the Japanese floor (with --japanese). In each round every program starts once, the
// round's first in turn, so that none always follows another.
std::vector<StartupSeries> measureStartup(vesk::xdriver::Display& x, const Options& o,
                                          const std::vector<std::string>& env);

}  // namespace bench
