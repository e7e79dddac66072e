#include "play.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>

#include "colour_memory.h"
#include "programs.h"

namespace bench {

namespace {

using vesk::screen::ColourMemory;

const double kFlipBackMs = static_cast<double>(oracle::kFlipBackDelay.count());
const double kRemovalMs = static_cast<double>(oracle::kRemovalDelay.count());

// One game of vesk, played like a player with a perfect memory who tells pairs by their colour
// and sometimes misses on purpose until enough misses have been measured.
class TimedGame {
  public:
    TimedGame(Display& x, const Options& o, PlayResults& results, int wantMisses)
        : x_(x), o_(o), results_(results), wantMisses_(wantMisses) {}

    void play(const std::vector<std::string>& env) {
        Image back;
        Started started = startGameOnScreen(x_, o_, o_.vesk, env, 1, back);
        turns_.emplace(x_, started.window.window, std::move(back), 1, turnOptions(o_),
                       &started.process);
        while (pairsLeft_ > 0) {
            turn();
            sleepFor(milliseconds(60));
        }
        // The last pair brings up the closing message box; the game is done with.
        results_.peakAfter.push_back(peakMiB(started.process));
        keepSmaps(o_, started.process.pid(), "game-Vesk");
        turns_.reset();
        endGame(started);
        sleepFor(milliseconds(100));
    }

  private:
    // A pick: records the click's response; returns its face colour.
    Rgb pick(int pos) {
        const vesk::driver::Pick p = turns_->pick(pos);
        const double response = msBetween(p.clickedAt, p.shown.estimate());
        results_.response.push_back(response);
        if (clicks_++ == 0) {
            results_.first.push_back(response);
        }
        return p.colour;
    }

    // The second pick: records the response and the delay; returns whether it was a pair and
    // the face colour of `b` (meaningful on a miss only, when no reveal covers it).
    std::pair<bool, Rgb> pickSecond(int a, int b) {
        const vesk::driver::Pick p = turns_->pick(b);
        const double response = msBetween(p.clickedAt, p.shown.estimate());
        results_.response.push_back(response);
        ++clicks_;
        if (pairsLeft_ == 1) {
            // The last two cards: their removal brings up the closing message box, which
            // shares the paint, so it is not timed.
            return {true, p.colour};
        }
        const vesk::driver::Settled settled = turns_->settle(a, b);
        for (const Clock::duration gap : settled.readGaps) {
            results_.pollPeriod.push_back(std::chrono::duration<double, std::milli>(gap).count());
        }
        const double after = msBetween(p.clickedAt, settled.at.estimate());
        const bool pair = settled.outcome == vesk::driver::Outcome::Paired;
        if (pair) {
            results_.removal.push_back(after - kRemovalMs);
        } else {
            results_.flipBack.push_back(after - kFlipBackMs);
        }
        return {pair, p.colour};
    }

    void turn() {
        int a = -1;
        int b = -1;
        const bool missWanted = static_cast<int>(results_.flipBack.size()) < wantMisses_ &&
                                deliberateMisses_ < kDeliberateMissesPerGame;
        if (missWanted) {
            for (int p = 0; p < oracle::kCards && a < 0; ++p) {
                for (int q = 0; q < oracle::kCards && a < 0; ++q) {
                    if (p != q && onBoard(p) && onBoard(q) && colours_.seen(p) &&
                        colours_.seen(q) && !colours_.samePair(p, q)) {
                        a = p;
                        b = q;
                    }
                }
            }
            if (a >= 0) {
                ++deliberateMisses_;
            }
        }
        if (a < 0) {
            const auto picks = colours_.next(onBoard_, -1);
            a = picks.first;
            // Two cards never seen: the second is chosen once the first has been seen.
            b = colours_.seen(a) ? picks.second : -1;
        }
        colours_.see(a, pick(a));
        if (b < 0) {
            b = colours_.next(onBoard_, a).first;
        }
        const auto [pair, second] = pickSecond(a, b);
        if (pair) {
            onBoard_ &= static_cast<std::uint16_t>(~((1u << a) | (1u << b)));
            --pairsLeft_;
        } else if (!colours_.seen(b)) {
            colours_.see(b, second);
        }
    }

    bool onBoard(int p) const { return (onBoard_ & (1u << p)) != 0; }

    static constexpr int kDeliberateMissesPerGame = 6;

    Display& x_;
    const Options& o_;
    PlayResults& results_;
    int wantMisses_;
    std::optional<vesk::driver::Turns> turns_;
    ColourMemory colours_;
    std::uint16_t onBoard_ = (1u << oracle::kCards) - 1;
    int pairsLeft_ = 5;
    int deliberateMisses_ = 0;
    int clicks_ = 0;
};

// The empty floor's answer to clicks: a square appears where the game's first card lies and goes
// kFlipBackDelay (left button) or kRemovalDelay (right button) later. Measures what Qt alone
// costs on the same path.
void baselineBatch(Display& x, const Options& o, const std::vector<std::string>& env, int trials,
                   PlayResults& results) {
    Started started = startProgram(x, o, o.baseline, o.baselineTitle, env);
    const Rect square = onScreen(oracle::kCardRects[0], started.origin);
    sleepFor(milliseconds(300));
    const Image blank = x.grab(x.root(), square.x, square.y, square.w, square.h);
    x.moveMouse(x.root(), square.centreX(), square.centreY());
    for (int i = 0; i < trials; ++i) {
        sleepFor(milliseconds(30));
        const bool left = i % 2 == 0;
        const Clock::time_point clicked = x.clickHere(left ? 1 : 3);
        const Clock::time_point shown = pollUntil(
            x, {square}, o, [&](const std::vector<Image>& s) { return !(s[0] == blank); },
            "the baseline's square");
        results.response.push_back(msBetween(clicked, shown));
        if (i == 0) {
            results.first.push_back(msBetween(clicked, shown));
        }
        const Clock::time_point gone = pollUntil(
            x, {square}, o, [&](const std::vector<Image>& s) { return s[0] == blank; },
            "the baseline's square go");
        (left ? results.flipBack : results.removal)
            .push_back(msBetween(clicked, gone) - (left ? kFlipBackMs : kRemovalMs));
        sleepFor(milliseconds(60));
    }
    results.peakAfter.push_back(peakMiB(started.process));
    keepSmaps(o, started.process.pid(), "play-Baseline");
    closeProgram(x, started);
    sleepFor(milliseconds(100));
}

}  // namespace

void measurePlay(Display& x, const Options& o, const std::vector<std::string>& env,
                 PlayResults& vesk, PlayResults& base) {
    const auto enough = [&o](const PlayResults& r) {
        return static_cast<int>(r.flipBack.size()) >= o.misses &&
               static_cast<int>(r.removal.size()) >= o.matches &&
               static_cast<int>(r.response.size()) >= o.clicks;
    };
    while (!enough(vesk) || !enough(base)) {
        if (!enough(vesk)) {
            TimedGame(x, o, vesk, o.misses).play(env);
            ++vesk.games;
        }
        if (!enough(base)) {
            baselineBatch(x, o, env, 10, base);
            ++base.games;
        }
        std::fprintf(stderr,
                     "\rplay: vesk %zu misses, %zu matches, %zu clicks; baseline %zu/%zu/%zu   ",
                     vesk.flipBack.size(), vesk.removal.size(), vesk.response.size(),
                     base.flipBack.size(), base.removal.size(), base.response.size());
    }
    std::fprintf(stderr, "\n");
}

}  // namespace bench
