/*
 * Prints the benchmark's results on standard output from series the measuring code has already
 * filled. Each start-up measure goes through reportStartupMeasure, which picks that measure's
 * vector out of every StartupSeries by member pointer and sets each game against each floor as
 * ratios. Play prints offsets from the nominal delays, click-to-face times and peak memory for the
 * game and the Qt floor. Scale prints a table of medians by build, scale and stage. Verdicts
 * appear only as "within" or "beyond" beside a figure.
 */
#include "report.h"

#include <cstdio>
#include <string>

#include "oracle.h"
#include "stats.h"

namespace bench {

namespace {

// Gives an explicit sign and one decimal, e.g. 3.24 becomes "+3.2 ms" and -0.4 becomes "-0.4 ms",
// so early and late offsets read apart.
std::string signedMs(double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%+.1f ms", ms);
    return text;
}

// One measure of start-up for every program, then each build of the game against each floor
// (and this build against the other): the ratio of the medians and, round by round, the spread
// of the ratio. `targets` are the most the game may cost against the empty and the Japanese floor
// (0: none).
void reportStartupMeasure(const char* what, const char* unit,
                          const std::vector<StartupSeries>& series,
                          std::vector<double> StartupSeries::*values, double emptyTarget,
                          double japaneseTarget) {
    // The count is taken from the first series only; measureStartup records every program once in
    // each counted round, so all series hold the same number of runs.
    std::printf("%s (%zu runs each)\n", what, (series.front().*values).size());
    for (const StartupSeries& s : series) {
        const Summary m = summarize(s.*values);
        std::printf("  %-15s median %7.1f %s  IQR %.1f-%.1f  min-max %.1f-%.1f\n", s.name.c_str(),
                    m.median, unit, m.p25, m.p75, m.min, m.max);
    }
    // Pairs run i of a with run i of b, taken in the same round, and stops at the shorter series.
    // The headline is the ratio of medians, not the median of the ratios: a = {100, 120, 110} and
    // b = {80, 100, 100} give 110 / 100 = 1.100 x, while the round ratios 1.25, 1.20, 1.10 give a
    // median of 1.200.
    const auto ratio = [&](const StartupSeries& a, const StartupSeries& b, double target) {
        const std::vector<double>& va = a.*values;
        const std::vector<double>& vb = b.*values;
        std::vector<double> byRound;
        for (std::size_t i = 0; i < va.size() && i < vb.size(); ++i) {
            byRound.push_back(va[i] / vb[i]);
        }
        const Summary r = summarize(byRound);
        const double medians = summarize(va).median / summarize(vb).median;
        std::printf("  %s / %s: %.3f x (round by round: median %.3f, IQR %.3f-%.3f)",
                    a.name.c_str(), b.name.c_str(), medians, r.median, r.p25, r.p75);
        // A target of 0 means none. Otherwise the verdict is held against the ratio of medians
        // only.
        if (target > 0) {
            std::printf("   target <= %.2f x: %s", target, medians <= target ? "within" : "beyond");
        }
        std::printf("\n");
    };
    using Kind = StartupSeries::Kind;
    // Collected in series order, so with --other games[0] is vesk and games[1] is the other build.
    std::vector<const StartupSeries*> games;
    for (const StartupSeries& game : series) {
        if (game.kind != Kind::Game) {
            continue;
        }
        games.push_back(&game);
        for (const StartupSeries& floor : series) {
            if (floor.kind != Kind::Game) {
                // Every game is set against every non-game series; the Japanese floor takes
                // japaneseTarget and the empty floor takes emptyTarget.
                ratio(game, floor,
                      floor.kind == Kind::JapaneseFloor ? japaneseTarget : emptyTarget);
            }
        }
    }
    // The build-against-build line exists only with exactly two games. It prints other / vesk and
    // carries no target.
    if (games.size() == 2) {
        ratio(*games[1], *games[0], 0);
    }
}

// Only the game gets a verdict: "within" needs p95 inside ±5 ms and also min no lower than -5 ms.
// A p95 of +4.0 with a min of -6.2 is therefore "beyond".
void reportDelay(const char* what, double nominal, const std::vector<double>& vesk,
                 const std::vector<double>& base) {
    const Summary v = summarize(vesk);
    const Summary b = summarize(base);
    std::printf("%s, nominal %.0f ms, offset from nominal\n", what, nominal);
    std::printf(
        "  vesk      (n=%3zu) median %s  p95 %s  min-max %s..%s   target within "
        "+-5 ms at p95: %s\n",
        v.n, signedMs(v.median).c_str(), signedMs(v.p95).c_str(), signedMs(v.min).c_str(),
        signedMs(v.max).c_str(),
        (v.p95 <= 5.0 && v.p95 >= -5.0 && v.min >= -5.0) ? "within" : "beyond");
    std::printf("  Qt floor  (n=%3zu) median %s  p95 %s  min-max %s..%s\n", b.n,
                signedMs(b.median).c_str(), signedMs(b.p95).c_str(), signedMs(b.min).c_str(),
                signedMs(b.max).c_str());
}

// The first-click series are a subset of the response samples, so they are already counted in n,
// median and p95.
void reportResponse(const PlayResults& vesk, const PlayResults& base) {
    const Summary v = summarize(vesk.response);
    const Summary b = summarize(base.response);
    const Summary vf = summarize(vesk.first);
    const Summary bf = summarize(base.first);
    std::printf("Click on a card to its face on screen\n");
    std::printf(
        "  vesk      (n=%3zu) median %.1f ms  p95 %.1f ms  max %.1f ms"
        "   target p95 <= 16 ms: %s\n",
        v.n, v.median, v.p95, v.max, v.p95 <= 16.0 ? "within" : "beyond");
    std::printf("  Qt floor  (n=%3zu) median %.1f ms  p95 %.1f ms  max %.1f ms\n", b.n, b.median,
                b.p95, b.max);
    std::printf("  vesk / Qt floor: median %.2f x, p95 %.2f x\n", v.median / b.median,
                v.p95 / b.p95);
    std::printf(
        "  first click after start-up (included above): vesk median %.1f ms, max %.1f ms;"
        " Qt floor median %.1f ms, max %.1f ms\n",
        vf.median, vf.max, bf.median, bf.max);
}

// Reads one peak per game or baseline session and compares the two medians.
void reportPeakAfterPlay(const PlayResults& vesk, const PlayResults& base) {
    const Summary v = summarize(vesk.peakAfter);
    const Summary b = summarize(base.peakAfter);
    std::printf("Peak resident memory (VmHWM) at the end of play\n");
    std::printf("  vesk after a whole game     (n=%2zu) median %.1f MiB  min-max %.1f-%.1f\n", v.n,
                v.median, v.min, v.max);
    std::printf("  baseline after its clicks   (n=%2zu) median %.1f MiB  min-max %.1f-%.1f\n", b.n,
                b.median, b.min, b.max);
    std::printf("  vesk / baseline: %.3f x\n", v.median / b.median);
}

// The member pointer selects the stage column. An empty run list gives the median of an empty
// Summary, 0.
double medianOf(const std::vector<ScaleRun>& runs, double ScaleRun::*stage) {
    std::vector<double> values;
    for (const ScaleRun& r : runs) {
        values.push_back(r.*stage);
    }
    return summarize(values).median;
}

}  // namespace

// Targets per measure: map time at most 1.25 x the empty floor and 1.05 x the Japanese floor;
// first frame only against the Japanese floor; memory only against the empty floor.
void reportStartup(const std::vector<StartupSeries>& series) {
    reportStartupMeasure("Start-up: exec to window mapped", "ms", series, &StartupSeries::mapMs,
                         1.25, 1.05);
    reportStartupMeasure("Start-up: exec to first frame on screen", "ms", series,
                         &StartupSeries::paintMs, 0, 1.05);
    reportStartupMeasure("Peak resident memory (VmHWM) with the window up", "MiB", series,
                         &StartupSeries::peakMiB, 1.20, 0);
}

void reportPlay(const PlayResults& vesk, const PlayResults& base) {
    std::printf(
        "Play: %d games of vesk, %d baseline sessions, screen read every %.2f ms (median)\n",
        vesk.games, base.games, summarize(vesk.pollPeriod).median);
    // The nominal delay is the oracle's constant in whole milliseconds, turned into a double for
    // the %.0f format.
    reportDelay("Flip-back of a miss (tmrReverse)",
                static_cast<double>(vesk::oracle::kFlipBackDelay.count()), vesk.flipBack,
                base.flipBack);
    reportDelay("Removal of a pair (tmrErase)",
                static_cast<double>(vesk::oracle::kRemovalDelay.count()), vesk.removal,
                base.removal);
    reportResponse(vesk, base);
    reportPeakAfterPlay(vesk, base);
}

void reportScale(const Options& o, const ScaleResults& r) {
    // Builds are counted from o.other just as measureScale counts them, so r.runs[1] is read only
    // when it was filled.
    const int builds = o.other.empty() ? 1 : 2;
    const char* names[2] = {"vesk", "other"};
    double ScaleRun::*stages[3] = {&ScaleRun::started, &ScaleRun::turned, &ScaleRun::revealed};
    std::printf("Peak resident memory (VmHWM) by screen scale, MiB (median of %d games each)\n",
                o.scaleRuns);
    std::printf("  %-17s %12s %18s %14s\n", "", "after start", "ten cards turned",
                "after a reveal");
    // value(k) returns the text for stage column k, from 0 (after start) to 2 (after a reveal).
    const auto row = [&](const std::string& label, auto value) {
        std::printf("  %-17s %12s %18s %14s\n", label.c_str(), value(0).c_str(), value(1).c_str(),
                    value(2).c_str());
    };
    const auto figure = [](const char* format, double v) {
        char text[32];
        std::snprintf(text, sizeof text, format, v);
        return std::string(text);
    };
    for (int build = 0; build < builds; ++build) {
        for (int scale = 0; scale < 2; ++scale) {
            // One row per scale, labelled e.g. "vesk at 2x", holding the median MiB for each
            // stage.
            row(std::string(names[build]) + " at " + std::to_string(scale + 1) + "x",
                [&](int k) { return figure("%.1f", medianOf(r.runs[build][scale], stages[k])); });
        }
        // Growth from 1x to 2x per stage: medians of 60.0 at 2x and 40.0 at 1x print "1.500x".
        row(std::string(names[build]) + " 2x / 1x", [&](int k) {
            return figure("%.3fx", medianOf(r.runs[build][1], stages[k]) /
                                       medianOf(r.runs[build][0], stages[k]));
        });
    }
    if (builds == 2) {
        for (int scale = 0; scale < 2; ++scale) {
            // Compares the two builds at the same scale, the other build over vesk.
            row("other / vesk " + std::to_string(scale + 1) + "x", [&](int k) {
                return figure("%.3fx", medianOf(r.runs[1][scale], stages[k]) /
                                           medianOf(r.runs[0][scale], stages[k]));
            });
        }
        std::printf("  other: %s\n", o.other.c_str());
    }
}

}  // namespace bench
