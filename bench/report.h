// The benchmark's report: medians and spreads, and the game against its floors as ratios. A time
// is a figure, never a verdict; a target is held against a ratio only.
#pragma once

#include <vector>

#include "options.h"
#include "play.h"
#include "scale.h"
#include "startup.h"

namespace bench {

void reportStartup(const std::vector<StartupSeries>& series);
void reportPlay(const PlayResults& vesk, const PlayResults& base);
void reportScale(const Options& o, const ScaleResults& r);

}  // namespace bench
