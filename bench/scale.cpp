#include "scale.h"

#include <cstdint>
#include <cstdio>

#include "colour_memory.h"
#include "programs.h"
#include "screen_board.h"

namespace bench {

namespace {

// Starts `program` with QT_SCALE_FACTOR=`factor`, turns the cards up two by two in order (each
// turn left to its delay), then finds a pair it has seen; reads VmHWM after each stage. The
// oracle's places scale with the factor; faces are told apart by their colour, which does not
// depend on it.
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
    std::array<Rect, oracle::kCards> cards;
    for (int p = 0; p < oracle::kCards; ++p) {
        cards[static_cast<std::size_t>(p)] =
            onScreen(oracle::kCardRects[p].scaled(factor), started.origin);
    }
    const auto card = [&](int p) { return cards[static_cast<std::size_t>(p)]; };
    // Clicks card `p` and returns its face's colour once it no longer shows the back.
    const auto turnUp = [&](int p) {
        clickAt(x, card(p));
        Image face;
        pollUntil(
            x, {card(p)}, o,
            [&](const std::vector<Image>& s) {
                face = s[0];
                return !(s[0] == back);
            },
            "a face at scale");
        return vesk::screen::faceColour(face, Rect{0, 0, face.width, face.height});
    };
    // Longer than the removal's delay: the turn is carried out.
    const auto settle = [] { sleepFor(oracle::kRemovalDelay + milliseconds(300)); };

    ScaleRun run;
    sleepFor(milliseconds(o.settleMs));
    run.started = peakMiB(started.process);

    vesk::screen::ColourMemory colours;
    std::uint16_t onBoard = (1u << oracle::kCards) - 1;
    for (int p = 0; p + 1 < oracle::kCards; p += 2) {
        colours.see(p, turnUp(p));
        const vesk::xdriver::Rgb second = turnUp(p + 1);
        settle();
        const Rect r = card(p);
        if (x.grab(x.root(), r.x, r.y, r.w, r.h).uniform(vesk::oracle::kPink)) {
            onBoard &= static_cast<std::uint16_t>(~(3u << p));  // found by chance: removed
        } else {
            colours.see(p + 1, second);
        }
    }
    run.turned = peakMiB(started.process);

    const auto pair = colours.next(onBoard, -1);
    if (pair.second >= 0) {
        turnUp(pair.first);
        turnUp(pair.second);
        settle();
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
