// The benchmark's command line.
#pragma once

#include <string>

namespace bench {

struct Options {
    std::string vesk;
    std::string other;     // another build of the game, for a before/after (empty: none)
    std::string baseline;  // the empty floor
    std::string japanese;  // the Japanese floor (empty: none)
    std::string display;   // empty: start an Xvfb of our own
    std::string childLog;
    std::string smapsDir;  // where to keep each measured process's /proc/<pid>/smaps
    std::string baselineTitle = "Baseline";
    std::string japaneseTitle = "Japanese baseline";
    int warmup = 2;
    int runs = 25;
    int misses = 30;
    int matches = 30;
    int clicks = 50;
    int pollUs = 500;
    int settleMs = 500;
    int scaleRuns = 3;
    bool startup = true;
    bool play = true;
    bool scale = true;
};

// Reads the options; prints the usage and exits on --help or a mistake.
Options parse(int argc, char** argv);

}  // namespace bench
