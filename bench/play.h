// Play: the second pick's click to the flip-back (tmrReverse) and to the removal (tmrErase)
// reaching the screen, as offsets from their nominal delays; a click on a face-down card to its
// face reaching the screen; for the game and for the empty floor, which answers clicks with a
// square that goes after the same delays.
#pragma once

#include <string>
#include <vector>

#include "options.h"
#include "xdriver.h"

namespace bench {

struct PlayResults {
    std::vector<double> flipBack;    // offset from kFlipBackDelay, ms
    std::vector<double> removal;     // offset from kRemovalDelay, ms
    std::vector<double> response;    // click to face painted, ms
    std::vector<double> first;       // the same, for the first click after start-up
    std::vector<double> peakAfter;   // VmHWM at the end of a game or session, MiB
    std::vector<double> pollPeriod;  // time between two reads of the screen, ms
    int games = 0;
};

// Whole games of vesk and sessions of the empty floor in turn, until each has given the numbers
// of misses, removals and clicks the options ask for.
void measurePlay(vesk::xdriver::Display& x, const Options& o, const std::vector<std::string>& env,
                 PlayResults& vesk, PlayResults& base);

}  // namespace bench
