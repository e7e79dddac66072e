#include "scale.h"

#include <cstdint>
#include <cstdio>
#include <utility>

#include "colour_memory.h"
#include "programs.h"

namespace bench {

namespace {

// Starts `program` with QT_SCALE_FACTOR=`factor`, turns the cards up two by two in order (each
// turn left to its delay until it is carried out), then finds a pair it has seen; reads VmHWM
// after each stage. The oracle's places scale with the factor; faces are told apart by their
// colour, which does not depend on it.
ScaleRun scaleOnce(Display& x, const Options& o, const std::string& program, int factor,
                   std::vector<std::string> env) {
    env.push_back("QT_SCALE_FACTOR=" + std::to_string(factor));
    Image back;
    Started started = startGameOnScreen(x, o, program, env, factor, back);
    const auto size = x.geometry(started.window.window);
    if (size.width != oracle::kClientWidth * factor ||
        size.height != oracle::kClientHeight * factor) {
        throw std::runtime_error("at scale " + std::to_string(factor) + " the window is " +
                                 std::to_string(size.width) + "x" + std::to_string(size.height));
    }
    vesk::driver::Turns turns(x, started.window.window, std::move(back), factor, turnOptions(o),
                              &started.process);

    ScaleRun run;
    sleepFor(milliseconds(o.settleMs));
    run.started = peakMiB(started.process);

    vesk::screen::ColourMemory colours;
    std::uint16_t onBoard = (1u << oracle::kCards) - 1;
    for (int p = 0; p + 1 < oracle::kCards; p += 2) {
        colours.see(p, turns.pick(p).colour);
        const vesk::xdriver::Rgb second = turns.pick(p + 1).colour;
        if (turns.settle(p, p + 1).outcome == vesk::driver::Outcome::Paired) {
            onBoard &= static_cast<std::uint16_t>(~(3u << p));  // found by chance: removed
        } else {
            colours.see(p + 1, second);
        }
    }
    run.turned = peakMiB(started.process);

    const auto pair = colours.next(onBoard, -1);
    if (pair.second >= 0) {
        turns.pick(pair.first);
        turns.pick(pair.second);
        turns.settle(pair.first, pair.second);
    }
    // Without a pair left, every pair was found by chance above and shown large already.
    run.revealed = peakMiB(started.process);
    // The closing box may be up.
    endGame(started);
    sleepFor(milliseconds(100));
    return run;
}

}  // namespace

ScaleResults measureScale(Display& x, const Options& o, const std::vector<std::string>& env) {
    ScaleResults r;
    const int builds = o.other.empty() ? 1 : 2;
    for (int i = 0; i < o.scaleRuns; ++i) {
        for (int scale = 0; scale < 2; ++scale) {
            for (int k = 0; k < builds; ++k) {
                // Alternate which build goes first, so neither always follows the other.
                const int build = (i + k) % builds;
                r.runs[build][scale].push_back(
                    scaleOnce(x, o, build == 0 ? o.vesk : o.other, scale + 1, env));
            }
        }
        std::fprintf(stderr, "\rscale: %d/%d rounds", i + 1, o.scaleRuns);
    }
    std::fprintf(stderr, "\n");
    return r;
}

}  // namespace bench
