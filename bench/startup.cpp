/*
 * Starts each program under test again and again and times exec to its window being mapped and to
 * its first painted frame, then reads its peak resident memory. measureStartup lays out the series
 * in report order, then in each round starts every program once through startOnce, rotating which
 * goes first and dropping the warm-up rounds. startOnce starts the program, polls a probe
 * rectangle until it is no longer black, waits settleMs before reading VmHWM, keeps smaps and
 * closes the window before returning.
 */
#include "startup.h"

#include <cstdio>

#include "programs.h"

namespace bench {

namespace {

// One start-up's figures, in milliseconds and MiB, before they are split into the series' vectors.
struct StartupRun {
    double mapMs = 0;
    double paintMs = 0;
    double peakMiB = 0;
};

// Vesk's first card; on the floors, a place of the plain window. On the black root window of the
// server it shows black until the program's first frame reaches the screen.
const Rect kFirstFrameProbe = oracle::kCardRects[0];

StartupRun startOnce(Display& x, const Options& o, const StartupSeries& s,
                     const std::vector<std::string>& env) {
    Started started = startProgram(x, o, s.program, s.title, env);
    StartupRun run;
    // Uses the map instant recorded with the window, so it needs no polling of its own.
    run.mapMs = msBetween(started.process.startedAt(), started.window.mappedAt);
    const Rect probe = onScreen(kFirstFrameProbe, started.origin);
    // The returned instant lies half-way between the read that first saw a non-black probe and the
    // read before it.
    const Clock::time_point painted = pollUntil(
        x, {probe}, o, [](const std::vector<Image>& shot) { return !shot[0].uniform(kBlack); },
        "the first frame");
    run.paintMs = msBetween(started.process.startedAt(), painted);
    // The settle lets the window stay up for a moment, so memory is read after start-up work
    // rather than during it.
    sleepFor(milliseconds(o.settleMs));
    run.peakMiB = peakMiB(started.process);
    // Labelled by the series name, so each program's smaps files are numbered separately.
    keepSmaps(o, started.process.pid(), "start-" + s.name);
    closeProgram(x, started);
    sleepFor(milliseconds(100));
    return run;
}

}  // namespace

std::vector<StartupSeries> measureStartup(Display& x, const Options& o,
                                          const std::vector<std::string>& env) {
    std::vector<StartupSeries> series;
    series.push_back({StartupSeries::Kind::Game, "vesk", o.vesk, kVeskTitle, {}, {}, {}});
    if (!o.other.empty()) {
        series.push_back({StartupSeries::Kind::Game, "other", o.other, kVeskTitle, {}, {}, {}});
    }
    series.push_back(
        {StartupSeries::Kind::EmptyFloor, "empty floor", o.baseline, o.baselineTitle, {}, {}, {}});
    if (!o.japanese.empty()) {
        series.push_back({StartupSeries::Kind::JapaneseFloor,
                          "Japanese floor",
                          o.japanese,
                          o.japaneseTitle,
                          {},
                          {},
                          {}});
    }
    // Round i starts with series i mod n. With n = 3, rounds run 0 1 2, then 1 2 0, then 2 0 1.
    const std::size_t n = series.size();
    for (int i = 0; i < o.warmup + o.runs; ++i) {
        for (std::size_t k = 0; k < n; ++k) {
            StartupSeries& s = series[(static_cast<std::size_t>(i) + k) % n];
            const StartupRun run = startOnce(x, o, s, env);
            // Warm-up rounds still start every program but record nothing, so each series ends
            // with exactly o.runs entries. The report relies on this to pair runs round by round.
            if (i >= o.warmup) {
                s.mapMs.push_back(run.mapMs);
                s.paintMs.push_back(run.paintMs);
                s.peakMiB.push_back(run.peakMiB);
            }
        }
        // The counter includes warm-up rounds, and \r rewrites the same stderr line.
        std::fprintf(stderr, "\rstart-up: %d/%d rounds", i + 1, o.warmup + o.runs);
    }
    std::fprintf(stderr, "\n");
    return series;
}

}  // namespace bench
