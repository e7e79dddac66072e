// vesk_bench: measures the game against the least a Qt Widgets program does (vesk_bench_baseline)
// on a virtual X server of its own, the two always in turn (A B A B ...):
//
//   start-up     exec to the window being mapped (MapNotify on the root window) and to its
//                first frame on the screen, and the peak resident set (VmHWM) once the window
//                has been up for a moment;
//   delays       the second pick's click to the flip-back (tmrReverse, 500 ms) and to the
//                removal (tmrErase, 1000 ms) reaching the screen, as offsets from nominal;
//   response     a click on a face-down card to its face reaching the screen;
//   scale        the game's peak resident set (VmHWM) with the screen scale at 1x and at 2x
//                (QT_SCALE_FACTOR) after start, after all ten cards have been turned and after
//                a found pair has been shown large, for this build and, with --other, another.
//
// The screen is read back with XGetImage every poll interval; a change is dated half-way
// between the read that first saw it and the one before. The deal is random, so the benchmark
// plays like a player with a perfect memory (tests/driver/player.h): a face's background colour
// says which pair it belongs to. It drives the programs through the tests' driver and aims by
// their written-down layout. It prints figures and ratios and always exits 0 once it has
// measured: a time is never a failure.
#include <sys/utsname.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "board.h"
#include "layout.h"
#include "player.h"
#include "stats.h"
#include "xdriver.h"
#include "xvfb.h"

namespace bench {
namespace {

using std::chrono::milliseconds;
using vesk::layout::Rect;
using vesk::xdriver::Clock;
using vesk::xdriver::Display;
using vesk::xdriver::Image;
using vesk::xdriver::Process;
using vesk::xdriver::Rgb;
using vesk::xdriver::TopLevel;
namespace layout = vesk::layout;

// Milliseconds from `from` to `to`.
double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void sleepFor(std::chrono::microseconds duration) {
    std::this_thread::sleep_for(duration);
}

struct Options {
    std::string vesk;
    std::string other;  // another build of the game, for the scale figures (empty: none)
    std::string baseline;
    std::string display;  // empty: start an Xvfb of our own
    std::string childLog;
    std::string smapsDir;  // where to keep each measured process's /proc/<pid>/smaps
    std::string baselineTitle = "Baseline";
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

[[noreturn]] void usage(const char* self, int status) {
    std::fprintf(status == 0 ? stdout : stderr,
                 "usage: %s --vesk PATH --baseline PATH [options]\n"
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
                 "  --other PATH    another build of the game (or VESK_BENCH_OTHER): its memory\n"
                 "                  by scale is measured in turn with this one's, for a\n"
                 "                  before/after\n"
                 "  --only startup|play|scale   one part of the run\n"
                 "  --display :N    use this X server instead of starting an Xvfb\n"
                 "  --child-log F   append the programs' output to F\n"
                 "  --smaps DIR     keep /proc/<pid>/smaps of each measured program in DIR\n"
                 "  --baseline-title T   the baseline's window title (Baseline); with\n"
                 "                  --only startup, another build of the game can be the\n"
                 "                  baseline (--baseline-title Vesk)\n",
                 self);
    std::exit(status);
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            usage(argv[0], 0);
        }
        if (i + 1 >= argc) {
            usage(argv[0], 2);
        }
        const std::string value = argv[++i];
        if (arg == "--vesk") {
            o.vesk = value;
        } else if (arg == "--other") {
            o.other = value;
        } else if (arg == "--scale-runs") {
            o.scaleRuns = std::stoi(value);
        } else if (arg == "--baseline") {
            o.baseline = value;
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
    if (o.vesk.empty() || o.baseline.empty() || o.runs < 1 || o.pollUs < 0 || o.scaleRuns < 1) {
        usage(argv[0], 2);
    }
    return o;
}

// ---- what the programs see

constexpr const char* kVeskTitle = "Vesk";
constexpr milliseconds kMapTimeout{20000};
constexpr milliseconds kScreenTimeout{5000};

// `r` of the client area of a window whose top left corner is at `origin` on the screen.
Rect onScreen(const Rect& r, const vesk::xdriver::Geometry& origin) {
    return {r.x + origin.rootX, r.y + origin.rootY, r.w, r.h};
}

const Rgb kWindowRgb = vesk::board::kPink;

// A face's background colour, packed as 0xRRGGBB for the player's memory.
int colourKey(const Image& card) {
    const Rgb c = vesk::board::faceColour(card, Rect{0, 0, card.width, card.height});
    return (c.r << 16) | (c.g << 8) | c.b;
}

bool samePair(int a, int b) {
    auto rgb = [](int c) {
        return Rgb{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                   static_cast<std::uint8_t>(c)};
    };
    return vesk::board::sameColour(rgb(a), rgb(b));
}

// Keeps the memory map of `pid` as DIR/<label>-<n>.smaps, for a look at where memory went.
void keepSmaps(const Options& o, pid_t pid, const std::string& label) {
    if (o.smapsDir.empty()) {
        return;
    }
    static std::map<std::string, int> counts;
    const std::string file =
        o.smapsDir + "/" + label + "-" + std::to_string(++counts[label]) + ".smaps";
    std::error_code error;
    std::filesystem::create_directories(o.smapsDir, error);
    // /proc files report no size, so they are read through rather than copied.
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
    std::ofstream out(file);
    out << in.rdbuf();
    if (!in || !out) {
        std::fprintf(stderr, "note: cannot keep %s\n", file.c_str());
    }
}

// ---- polling the screen

// Reads the regions every poll interval until `done` holds for what was read; returns when
// that became true, estimated half-way between this read and the previous one.
template <typename Done>
Clock::time_point pollUntil(Display& x, const std::vector<Rect>& regions, const Options& o,
                            Done done, const char* what) {
    const auto deadline = Clock::now() + kScreenTimeout;
    Clock::time_point previous = Clock::now();
    for (;;) {
        std::vector<Image> shots;
        for (const Rect& r : regions) {
            shots.push_back(x.grab(x.root(), r.x, r.y, r.w, r.h));
        }
        const Clock::time_point read = Clock::now();
        if (done(shots)) {
            return previous + (read - previous) / 2;
        }
        if (read > deadline) {
            std::string files;
            for (std::size_t i = 0; i < shots.size(); ++i) {
                const std::string file = "vesk-bench-region" + std::to_string(i) + ".ppm";
                if (vesk::xdriver::writePpm(shots[i], file)) {
                    files += " " + file;
                }
            }
            throw std::runtime_error(std::string("the screen never showed ") + what +
                                     " (last read:" + files + ")");
        }
        previous = read;
        sleepFor(std::chrono::microseconds(o.pollUs));
    }
}

// ---- start-up and memory

struct StartupRun {
    double mapMs = 0;
    double paintMs = 0;
    double peakKiB = 0;
};

// Vesk's first card and the baseline's empty window share this rectangle; on the black root
// window of the server it shows black until the program's first frame reaches the screen.
const Rect kFirstFrameProbe = layout::kCardRects[0];
const Rgb kBlack{0, 0, 0};

std::vector<std::string> childEnvironment(const std::string& display,
                                          const std::string& runtimeDir) {
    return {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=" + runtimeDir};
}

// A program started on the display, its window mapped.
struct Started {
    Process process;
    TopLevel window;
    vesk::xdriver::Geometry origin;  // where its client area lies on the screen
};

Started startProgram(Display& x, const Options& o, const std::string& program,
                     const std::string& title, const std::vector<std::string>& env) {
    Process process =
        Process::start(program, vesk::xdriver::StartOptions().withEnvironment(env).withLog(
                                    o.childLog.empty() ? "/dev/null" : o.childLog));
    // A program that dies on the way is reported at once, with its exit status or signal.
    const std::optional<TopLevel> mapped = x.waitForMainWindow(process, title, kMapTimeout);
    if (!mapped) {
        throw std::runtime_error(program + " did not map a window titled " + title);
    }
    const vesk::xdriver::Geometry origin = x.geometry(mapped->window);
    return {std::move(process), *mapped, origin};
}

// Asks the window to close as a window manager's close box does, and waits for the program.
void closeProgram(Display& x, Started& s) {
    x.sendDeleteWindow(s.window.window);
    const auto status = s.process.wait(milliseconds(5000));
    if (!status || !status->exitedWith(0)) {
        std::fprintf(stderr, "note: %s did not end cleanly on WM_DELETE_WINDOW (%s)\n",
                     s.process.program().c_str(),
                     status ? status->describe().c_str() : "still running, killed");
    }
}

double peakMiB(const Process& p) {
    const auto r = p.resident();
    return r ? static_cast<double>(r->peakKiB) / 1024.0 : 0.0;
}

StartupRun startOnce(Display& x, const Options& o, const std::string& program,
                     const std::string& title, const std::vector<std::string>& env) {
    Started started = startProgram(x, o, program, title, env);
    StartupRun run;
    run.mapMs = msBetween(started.process.startedAt(), started.window.mappedAt);
    const Rect probe = onScreen(kFirstFrameProbe, started.origin);
    const Clock::time_point painted = pollUntil(
        x, {probe}, o, [](const std::vector<Image>& s) { return !s[0].uniform(kBlack); },
        "the first frame");
    run.paintMs = msBetween(started.process.startedAt(), painted);
    sleepFor(milliseconds(o.settleMs));
    run.peakKiB = peakMiB(started.process) * 1024.0;
    keepSmaps(o, started.process.pid(), "start-" + title);
    closeProgram(x, started);
    sleepFor(milliseconds(100));
    return run;
}

struct StartupResults {
    std::vector<double> veskMap, baseMap, veskPaint, basePaint, veskPeak, basePeak;
};

StartupResults measureStartup(Display& x, const Options& o, const std::vector<std::string>& env) {
    StartupResults r;
    for (int i = 0; i < o.warmup + o.runs; ++i) {
        // Alternate which goes first, so neither always follows the other.
        const bool veskFirst = i % 2 == 1;
        StartupRun vesk, base;
        if (veskFirst) {
            vesk = startOnce(x, o, o.vesk, kVeskTitle, env);
            base = startOnce(x, o, o.baseline, o.baselineTitle, env);
        } else {
            base = startOnce(x, o, o.baseline, o.baselineTitle, env);
            vesk = startOnce(x, o, o.vesk, kVeskTitle, env);
        }
        if (i < o.warmup) {
            continue;
        }
        r.veskMap.push_back(vesk.mapMs);
        r.baseMap.push_back(base.mapMs);
        r.veskPaint.push_back(vesk.paintMs);
        r.basePaint.push_back(base.paintMs);
        r.veskPeak.push_back(vesk.peakKiB / 1024.0);
        r.basePeak.push_back(base.peakKiB / 1024.0);
        std::fprintf(stderr, "\rstart-up: %d/%d pairs", i + 1 - o.warmup, o.runs);
    }
    std::fprintf(stderr, "\n");
    return r;
}

// ---- play

struct PlayResults {
    std::vector<double> flipBack;    // offset from 500 ms
    std::vector<double> removal;     // offset from 1000 ms
    std::vector<double> response;    // click to face painted
    std::vector<double> first;       // the same, for the first click after start-up
    std::vector<double> peakAfter;   // VmHWM at the end of a game or session, MiB
    std::vector<double> pollPeriod;  // time between two reads of the screen
    int games = 0;
};

// Polls the cards until every one shows the same picture, the back, as they do once the window
// has been painted (until then their places are of one colour); returns the back.
Image waitForDeal(Display& x, const Options& o, const std::array<Rect, layout::kCards>& cards) {
    Image back;
    pollUntil(
        x, std::vector<Rect>(cards.begin(), cards.end()), o,
        [&](const std::vector<Image>& s) {
            for (const Image& card : s) {
                if (!(card == s[0]) || card.uniform(card.at(0, 0))) {
                    return false;
                }
            }
            back = s[0];
            return true;
        },
        "the dealt cards");
    return back;
}

// Clicks the middle of `r` on the screen and returns the click's instant.
Clock::time_point clickAt(Display& x, const Rect& r) {
    x.moveMouse(x.root(), r.centreX(), r.centreY());
    sleepFor(milliseconds(30));  // as a player's pointer comes to rest before the press
    return x.clickHere(1);
}

class Game {
  public:
    Game(Display& x, const Options& o, PlayResults& results, int wantMisses)
        : x_(x), o_(o), results_(results), wantMisses_(wantMisses) {
        seen_.fill(-1);
    }

    void play(const std::vector<std::string>& env) {
        Started started = startProgram(x_, o_, o_.vesk, kVeskTitle, env);
        for (int p = 0; p < layout::kCards; ++p) {
            rect_[static_cast<std::size_t>(p)] = onScreen(layout::kCardRects[p], started.origin);
        }
        back_ = waitForDeal(x_, o_, rect_);
        while (pairsLeft_ > 0) {
            turn();
            sleepFor(milliseconds(60));
        }
        // The last pair brings up the closing message box; the game is done with.
        results_.peakAfter.push_back(peakMiB(started.process));
        keepSmaps(o_, started.process.pid(), "game-Vesk");
        started.process.signal(SIGTERM);
        started.process.wait(milliseconds(3000));
        sleepFor(milliseconds(100));
    }

  private:
    Clock::time_point clickCard(int pos) {
        return clickAt(x_, rect_[static_cast<std::size_t>(pos)]);
    }

    // The first pick of a turn: returns its face colour.
    int pickFirst(int a) {
        const Clock::time_point clicked = clickCard(a);
        Image face;
        const Clock::time_point shown = pollUntil(
            x_, {rect_[static_cast<std::size_t>(a)]}, o_,
            [&](const std::vector<Image>& s) {
                face = s[0];
                return !(s[0] == back_);
            },
            "a first pick's face");
        results_.response.push_back(msBetween(clicked, shown));
        if (clicks_++ == 0) {
            results_.first.push_back(msBetween(clicked, shown));
        }
        return colourKey(face);
    }

    // The second pick: records the response and the delay; returns whether it was a pair and
    // the face colour of `b` (meaningful on a miss only, when no reveal covers it).
    std::pair<bool, int> pickSecond(int a, int b) {
        const std::vector<Rect> both = {rect_[static_cast<std::size_t>(a)],
                                        rect_[static_cast<std::size_t>(b)]};
        const Clock::time_point clicked = clickCard(b);
        Image face;
        Clock::time_point lastRead = clicked;
        const Clock::time_point shown = pollUntil(
            x_, {both[1]}, o_,
            [&](const std::vector<Image>& s) {
                face = s[0];
                return !(s[0] == back_);
            },
            "a second pick's face");
        results_.response.push_back(msBetween(clicked, shown));
        ++clicks_;
        if (pairsLeft_ == 1) {
            // The last two cards: their removal brings up the closing message box, which
            // shares the paint, so it is not timed.
            return {true, colourKey(face)};
        }

        bool pair = false;
        int reads = 0;
        const Clock::time_point settled = pollUntil(
            x_, both, o_,
            [&](const std::vector<Image>& s) {
                const Clock::time_point now = Clock::now();
                if (reads++ > 0) {
                    results_.pollPeriod.push_back(msBetween(lastRead, now));
                }
                lastRead = now;
                if (s[0] == back_ && s[1] == back_) {
                    return true;
                }
                pair = s[0].uniform(kWindowRgb) && s[1].uniform(kWindowRgb);
                return pair;
            },
            "the turn settle");
        const double after = msBetween(clicked, settled);
        if (pair) {
            results_.removal.push_back(after - 1000.0);
        } else {
            results_.flipBack.push_back(after - 500.0);
        }
        return {pair, colourKey(face)};
    }

    // One turn, chosen like a player with a perfect memory who sometimes misses on purpose
    // until enough misses have been measured.
    void turn() {
        int a = -1;
        int b = -1;
        const bool missWanted = static_cast<int>(results_.flipBack.size()) < wantMisses_ &&
                                deliberateMisses_ < kDeliberateMissesPerGame;
        if (missWanted) {
            for (int p = 0; p < layout::kCards && a < 0; ++p) {
                for (int q = 0; q < layout::kCards && a < 0; ++q) {
                    if (p != q && onBoard(p) && onBoard(q) && seen_[p] >= 0 && seen_[q] >= 0 &&
                        !samePair(seen_[p], seen_[q])) {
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
            const auto picks = vesk::player::nextPicks(seen_, onBoard_, -1, samePair);
            a = picks.first;
            // Two cards never seen: the second is chosen once the first has been seen.
            b = seen_[a] >= 0 ? picks.second : -1;
        }
        seen_[a] = pickFirst(a);
        if (b < 0) {
            b = vesk::player::nextPicks(seen_, onBoard_, a, samePair).first;
        }
        const auto [pair, second] = pickSecond(a, b);
        if (pair) {
            onBoard_ &= static_cast<std::uint16_t>(~((1u << a) | (1u << b)));
            --pairsLeft_;
        } else if (seen_[b] < 0) {
            seen_[b] = second;
        }
    }

    bool onBoard(int p) const { return (onBoard_ & (1u << p)) != 0; }

    static constexpr int kDeliberateMissesPerGame = 6;

    Display& x_;
    const Options& o_;
    PlayResults& results_;
    int wantMisses_;
    std::array<Rect, layout::kCards> rect_{};
    vesk::player::Memory seen_;  // the colour seen at each place (colourKey), -1 while unseen
    std::uint16_t onBoard_ = (1u << layout::kCards) - 1;
    Image back_;
    int pairsLeft_ = 5;
    int deliberateMisses_ = 0;
    int clicks_ = 0;
};

// The baseline window's answer to clicks: a square appears and goes 500 ms (left button) or
// 1000 ms (right button) later. Measures what Qt alone costs on the same path.
void baselineBatch(Display& x, const Options& o, const std::vector<std::string>& env, int trials,
                   PlayResults& results) {
    Started started = startProgram(x, o, o.baseline, o.baselineTitle, env);
    const Rect square = onScreen(kFirstFrameProbe, started.origin);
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
            .push_back(msBetween(clicked, gone) - (left ? 500.0 : 1000.0));
        sleepFor(milliseconds(60));
    }
    results.peakAfter.push_back(peakMiB(started.process));
    keepSmaps(o, started.process.pid(), "play-Baseline");
    closeProgram(x, started);
    sleepFor(milliseconds(100));
}

void measurePlay(Display& x, const Options& o, const std::vector<std::string>& env,
                 PlayResults& vesk, PlayResults& base) {
    const auto enough = [&o](const PlayResults& r) {
        return static_cast<int>(r.flipBack.size()) >= o.misses &&
               static_cast<int>(r.removal.size()) >= o.matches &&
               static_cast<int>(r.response.size()) >= o.clicks;
    };
    while (!enough(vesk) || !enough(base)) {
        if (!enough(vesk)) {
            Game(x, o, vesk, o.misses).play(env);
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

// ---- memory by screen scale

// The peak resident set of one game at one screen scale, MiB.
struct ScaleRun {
    double started = 0;   // the window up for a moment
    double turned = 0;    // every card turned up once
    double revealed = 0;  // a found pair shown large
};

// Starts `program` with QT_SCALE_FACTOR=`factor`, turns the cards up two by two in order (each
// turn left to its delay), then finds a pair it has seen; reads VmHWM after each stage. The
// layout's places scale with the factor; faces are told apart by their colour, which does not
// depend on it.
ScaleRun scaleOnce(Display& x, const Options& o, const std::string& program, int factor,
                   std::vector<std::string> env) {
    env.push_back("QT_SCALE_FACTOR=" + std::to_string(factor));
    Started started = startProgram(x, o, program, kVeskTitle, env);
    const auto size = x.geometry(started.window.window);
    if (size.width != layout::kClientWidth * factor ||
        size.height != layout::kClientHeight * factor) {
        throw std::runtime_error("at scale " + std::to_string(factor) + " the window is " +
                                 std::to_string(size.width) + "x" + std::to_string(size.height));
    }
    std::array<Rect, layout::kCards> cards;
    for (int p = 0; p < layout::kCards; ++p) {
        cards[static_cast<std::size_t>(p)] =
            onScreen(layout::kCardRects[p].scaled(factor), started.origin);
    }
    const Image back = waitForDeal(x, o, cards);
    const auto card = [&](int p) { return cards[static_cast<std::size_t>(p)]; };
    // Clicks card `p` and returns what it shows once it no longer shows the back.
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
        return face;
    };
    // Longer than the removal's delay: the turn is carried out.
    const auto settle = [] { sleepFor(milliseconds(1300)); };

    ScaleRun run;
    sleepFor(milliseconds(o.settleMs));
    run.started = peakMiB(started.process);

    vesk::player::Memory seen;
    seen.fill(-1);
    std::uint16_t onBoard = (1u << layout::kCards) - 1;
    for (int p = 0; p + 1 < layout::kCards; p += 2) {
        seen[p] = colourKey(turnUp(p));
        const Image second = turnUp(p + 1);
        settle();
        const Rect r = card(p);
        if (x.grab(x.root(), r.x, r.y, r.w, r.h).uniform(kWindowRgb)) {
            onBoard &= static_cast<std::uint16_t>(~(3u << p));  // found by chance: removed
        } else {
            seen[p + 1] = colourKey(second);
        }
    }
    run.turned = peakMiB(started.process);

    const auto pair = vesk::player::nextPicks(seen, onBoard, -1, samePair);
    if (pair.second >= 0) {
        turnUp(pair.first);
        turnUp(pair.second);
        settle();
    }
    // Without a pair left, every pair was found by chance above and shown large already.
    run.revealed = peakMiB(started.process);
    // The closing box may be up: the program is ended as a session would end it.
    started.process.signal(SIGTERM);
    started.process.wait(milliseconds(3000));
    sleepFor(milliseconds(100));
    return run;
}

struct ScaleResults {
    // By build (0: this one, 1: the other) and scale (0: 1x, 1: 2x).
    std::array<std::array<std::vector<ScaleRun>, 2>, 2> runs;
};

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

// ---- report

std::string signedMs(double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%+.1f ms", ms);
    return text;
}

void reportPair(const char* what, const char* unit, const std::vector<double>& vesk,
                const std::vector<double>& base, double target) {
    const Summary v = summarize(vesk);
    const Summary b = summarize(base);
    std::vector<double> ratios;
    for (std::size_t i = 0; i < vesk.size() && i < base.size(); ++i) {
        ratios.push_back(vesk[i] / base[i]);
    }
    const Summary r = summarize(ratios);
    const double ratio = v.median / b.median;
    std::printf("%s (%zu runs each)\n", what, v.n);
    std::printf("  %-9s median %7.1f %s  IQR %.1f-%.1f  min-max %.1f-%.1f\n", "baseline", b.median,
                unit, b.p25, b.p75, b.min, b.max);
    std::printf("  %-9s median %7.1f %s  IQR %.1f-%.1f  min-max %.1f-%.1f\n", "vesk", v.median,
                unit, v.p25, v.p75, v.min, v.max);
    std::printf("  vesk / baseline: %.3f x (run by run: median %.3f, IQR %.3f-%.3f)", ratio,
                r.median, r.p25, r.p75);
    if (target > 0) {
        std::printf("   target <= %.2f x: %s", target, ratio <= target ? "within" : "beyond");
    }
    std::printf("\n");
}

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

double medianOf(const std::vector<ScaleRun>& runs, double ScaleRun::*stage) {
    std::vector<double> values;
    for (const ScaleRun& r : runs) {
        values.push_back(r.*stage);
    }
    return summarize(values).median;
}

void reportScale(const Options& o, const ScaleResults& r) {
    const int builds = o.other.empty() ? 1 : 2;
    const char* names[2] = {"vesk", "other"};
    double ScaleRun::*stages[3] = {&ScaleRun::started, &ScaleRun::turned, &ScaleRun::revealed};
    std::printf("Peak resident memory (VmHWM) by screen scale, MiB (median of %d games each)\n",
                o.scaleRuns);
    std::printf("  %-17s %12s %18s %14s\n", "", "after start", "ten cards turned",
                "after a reveal");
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
            row(std::string(names[build]) + " at " + std::to_string(scale + 1) + "x",
                [&](int k) { return figure("%.1f", medianOf(r.runs[build][scale], stages[k])); });
        }
        row(std::string(names[build]) + " 2x / 1x", [&](int k) {
            return figure("%.3fx", medianOf(r.runs[build][1], stages[k]) /
                                       medianOf(r.runs[build][0], stages[k]));
        });
    }
    if (builds == 2) {
        for (int scale = 0; scale < 2; ++scale) {
            row("other / vesk " + std::to_string(scale + 1) + "x", [&](int k) {
                return figure("%.3fx", medianOf(r.runs[1][scale], stages[k]) /
                                           medianOf(r.runs[0][scale], stages[k]));
            });
        }
        std::printf("  other: %s\n", o.other.c_str());
    }
}

// The first three fields of /proc/loadavg: other work on the machine shows in the spread.
std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

int run(const Options& o) {
    std::optional<vesk::xdriver::VirtualServer> server;
    std::string display = o.display;
    if (display.empty()) {
        server.emplace();
        display = server->display();
    }
    Display x(display.c_str());

    // Each program gets a private runtime directory, as a desktop session would give it.
    char runtimeTemplate[] = "/tmp/vesk-bench-XXXXXX";
    const char* runtimeDir = mkdtemp(runtimeTemplate);
    if (runtimeDir == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    struct RemoveOnExit {
        std::string path;
        ~RemoveOnExit() { std::filesystem::remove_all(path); }
    } removeRuntimeDir{runtimeDir};
    const std::vector<std::string> env = childEnvironment(display, runtimeDir);

    utsname host{};
    uname(&host);
    std::printf("Vesk benchmark on %s %s, %ld CPUs, Xvfb %s %s, no window manager\n", host.sysname,
                host.release, sysconf(_SC_NPROCESSORS_ONLN), display.c_str(),
                server ? server->geometry().c_str() : "(given)");
    std::printf("  vesk     %s\n  baseline %s\n  load average at the start: %s\n\n", o.vesk.c_str(),
                o.baseline.c_str(), loadAverage().c_str());
    std::fflush(stdout);

    if (o.startup) {
        const StartupResults r = measureStartup(x, o, env);
        reportPair("Start-up: exec to window mapped", "ms", r.veskMap, r.baseMap, 1.25);
        reportPair("Start-up: exec to first frame on screen", "ms", r.veskPaint, r.basePaint, 0);
        reportPair("Peak resident memory (VmHWM) with the window up", "MiB", r.veskPeak, r.basePeak,
                   1.20);
        std::printf("\n");
        std::fflush(stdout);
    }
    if (o.play) {
        PlayResults vesk, base;
        measurePlay(x, o, env, vesk, base);
        std::printf(
            "Play: %d games of vesk, %d baseline sessions, screen read every %.2f ms "
            "(median)\n",
            vesk.games, base.games, summarize(vesk.pollPeriod).median);
        reportDelay("Flip-back of a miss (tmrReverse)", 500, vesk.flipBack, base.flipBack);
        reportDelay("Removal of a pair (tmrErase)", 1000, vesk.removal, base.removal);
        reportResponse(vesk, base);
        reportPeakAfterPlay(vesk, base);
        std::printf("\n");
        std::fflush(stdout);
    }
    if (o.scale) {
        // The window at 2x (1164x886) needs a bigger screen: a server of its own, on which both
        // scales are measured alike.
        std::optional<vesk::xdriver::VirtualServer> big;
        std::string bigDisplay = o.display;
        if (bigDisplay.empty()) {
            big.emplace(1280, 1024);
            bigDisplay = big->display();
        }
        Display bx(bigDisplay.c_str());
        const ScaleResults r = measureScale(bx, o, childEnvironment(bigDisplay, runtimeDir));
        std::printf("Xvfb %s %s for the scales\n", bigDisplay.c_str(),
                    big ? big->geometry().c_str() : "(given)");
        reportScale(o, r);
    }
    std::printf("\nload average at the end: %s\n", loadAverage().c_str());
    return 0;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    try {
        return bench::run(bench::parse(argc, argv));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vesk_bench: %s\n", e.what());
        return 1;
    }
}
