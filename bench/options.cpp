/*
 * Turns the benchmark's command line into Options. Every option except --help takes the next
 * argument as its value, and a later occurrence overrides an earlier one. Any mistake ends the
 * program through usage. The VESK_BENCH_OTHER variable fills in --other only when the command line
 * leaves it empty, and the checks on required paths and ranges run once the whole line has been
 * read.
 */
#include "options.h"

#include <cstdio>
#include <cstdlib>

namespace bench {

namespace {

// Prints the help and exits with `status`: the help goes to stdout for 0 (--help) and to stderr
// for any other status (2 for a mistake); being noreturn lets parse call it with nothing after it.
[[noreturn]] void usage(const char* self, int status) {
    std::fprintf(status == 0 ? stdout : stderr,
                 "usage: %s --vesk PATH --baseline PATH [--japanese PATH] [options]\n"
                 "  --baseline PATH the empty floor: an empty Qt window of the game's size\n"
                 "  --japanese PATH the Japanese floor: the same with one Japanese label in the\n"
                 "                  labels' font\n"
                 "  --runs N        start-up runs of each program after the warm-up (25)\n"
                 "  --warmup N      start-up runs of each program left out (2)\n"
                 "  --misses N      flip-backs to time, at least (30)\n"
                 "  --matches N     removals to time, at least (30)\n"
                 "  --clicks N      clicks on face-down cards to time, at least (50)\n"
                 "  --poll-us N     pause between two reads of the screen, microseconds (500)\n"
                 "  --settle-ms N   how long a started window stays up before its memory is\n"
                 "                  read (500)\n"
                 "  --scale-runs N  games at each screen scale and build for the memory by\n"
                 "                  scale (3)\n"
                 "  --other PATH    another build of the game (or VESK_BENCH_OTHER): its start-up\n"
                 "                  and its memory by scale are measured in turn with this one's,\n"
                 "                  for a before/after\n"
                 "  --only startup|play|scale   one part of the run\n"
                 "  --display :N    use this X server instead of starting an Xvfb\n"
                 "  --child-log F   append the programs' output to F\n"
                 "  --smaps DIR     keep /proc/<pid>/smaps of each measured program in DIR\n"
                 "  --baseline-title T   the empty floor's window title (Baseline)\n",
                 self);
    std::exit(status);
}

}  // namespace

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            usage(argv[0], 0);
        }
        // Checked before the value is read, so an option at the end of the line with nothing after
        // it, such as a lone --runs, is a usage error rather than a read past argv.
        if (i + 1 >= argc) {
            usage(argv[0], 2);
        }
        const std::string value = argv[++i];
        if (arg == "--vesk") {
            o.vesk = value;
        } else if (arg == "--other") {
            o.other = value;
        } else if (arg == "--scale-runs") {
            // std::stoi throws on text that is not a number or does not fit an int; the exception
            // reaches main, which prints it and exits 1.
            o.scaleRuns = std::stoi(value);
        } else if (arg == "--baseline") {
            o.baseline = value;
        } else if (arg == "--japanese") {
            o.japanese = value;
        } else if (arg == "--display") {
            o.display = value;
        } else if (arg == "--child-log") {
            o.childLog = value;
        } else if (arg == "--smaps") {
            o.smapsDir = value;
        } else if (arg == "--baseline-title") {
            o.baselineTitle = value;
        } else if (arg == "--runs") {
            o.runs = std::stoi(value);
        } else if (arg == "--warmup") {
            o.warmup = std::stoi(value);
        } else if (arg == "--misses") {
            o.misses = std::stoi(value);
        } else if (arg == "--matches") {
            o.matches = std::stoi(value);
        } else if (arg == "--clicks") {
            o.clicks = std::stoi(value);
        } else if (arg == "--poll-us") {
            o.pollUs = std::stoi(value);
        } else if (arg == "--settle-ms") {
            o.settleMs = std::stoi(value);
        } else if (arg == "--only") {
            // --only clears the other two parts, so exactly one of startup, play and scale stays
            // true; given twice, the last one wins.
            o.startup = value == "startup";
            o.play = value == "play";
            o.scale = value == "scale";
            if (!o.startup && !o.play && !o.scale) {
                usage(argv[0], 2);
            }
        } else {
            usage(argv[0], 2);
        }
    }
    if (const char* other = std::getenv("VESK_BENCH_OTHER"); o.other.empty() && other != nullptr) {
        o.other = other;
    }
    // Only these values are checked: the game and the empty floor are required, there must be at
    // least one start-up run and one game per scale, and a negative poll pause is refused while 0
    // is allowed.
    if (o.vesk.empty() || o.baseline.empty() || o.runs < 1 || o.pollUs < 0 || o.scaleRuns < 1) {
        usage(argv[0], 2);
    }
    return o;
}

}  // namespace bench
