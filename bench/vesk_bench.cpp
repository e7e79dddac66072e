// vesk_bench: measures the game against the least a Qt Widgets program does (vesk_bench_baseline)
// on a virtual X server of its own, the two always in turn (A B A B ...):
//
//   start-up     exec to the window being mapped (MapNotify on the root window) and to its
//                first frame on the screen, and the peak resident set (VmHWM) once the window
//                has been up for a moment;
//   delays       the second pick's click to the flip-back (tmrReverse, 500 ms) and to the
//                removal (tmrErase, 1000 ms) reaching the screen, as offsets from nominal;
//   response     a click on a face-down card to its face reaching the screen.
//
// The screen is read back with XGetImage every poll interval; a change is dated half-way
// between the read that first saw it and the one before. The deal is random, so the driver
// plays like a player with a perfect memory: a face's background colour says which pair it
// belongs to. It prints figures and ratios and always exits 0 once it has measured: a time is
// never a failure.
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
#include <vector>

#include "stats.h"
#include "window/element_table.h"
#include "x_session.h"

namespace bench {
namespace {

using std::chrono::milliseconds;

struct Options {
    std::string vesk;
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
    bool startup = true;
    bool play = true;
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
                 "  --only startup|play   one half of the run\n"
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
            if (!o.startup && !o.play) {
                usage(argv[0], 2);
            }
        } else {
            usage(argv[0], 2);
        }
    }
    if (o.vesk.empty() || o.baseline.empty() || o.runs < 1 || o.pollUs < 0) {
        usage(argv[0], 2);
    }
    return o;
}

// ---- what the programs see

constexpr const char* kVeskTitle = "Vesk";
constexpr milliseconds kMapTimeout{20000};
constexpr milliseconds kScreenTimeout{5000};

Rect toRect(const QRect& r, std::pair<int, int> origin) {
    return {r.x() + origin.first, r.y() + origin.second, r.width(), r.height()};
}

// The ten cards' rectangles in the window, from the game's own element table.
std::vector<QRect> cardRects() {
    std::vector<QRect> rects(10);
    for (const vesk::ElementDef& def : vesk::elementTable()) {
        if (std::string(def.name) == "imgFace") {
            rects.at(static_cast<std::size_t>(def.index)) = def.pixelRect();
        }
    }
    return rects;
}

const Rgb kWindowRgb{static_cast<std::uint8_t>(vesk::kWindowColor.red()),
                     static_cast<std::uint8_t>(vesk::kWindowColor.green()),
                     static_cast<std::uint8_t>(vesk::kWindowColor.blue())};

// A face's background colour: the commonest colour of a band just inside the card's edge.
Rgb backgroundOf(const Snapshot& s) {
    std::map<std::uint32_t, int> counts;
    for (int y = 1; y < s.height - 1; ++y) {
        for (int x = 1; x < s.width - 1; ++x) {
            const bool band = x < 5 || y < 5 || x >= s.width - 5 || y >= s.height - 5;
            if (band) {
                const Rgb c = s.at(x, y);
                ++counts[(std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b];
            }
        }
    }
    std::uint32_t best = 0;
    int bestCount = -1;
    for (const auto& [key, count] : counts) {
        if (count > bestCount) {
            best = key;
            bestCount = count;
        }
    }
    return {static_cast<std::uint8_t>(best >> 16), static_cast<std::uint8_t>(best >> 8),
            static_cast<std::uint8_t>(best)};
}

bool samePair(Rgb a, Rgb b) {
    return distance(a, b) <= 30;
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

// Saves what was read, for a look at why a wait failed.
bool writePpm(const Snapshot& s, const std::string& file) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    std::fprintf(f, "P6\n%d %d\n255\n", s.width, s.height);
    for (const Rgb& p : s.pixels) {
        const unsigned char rgb[3] = {p.r, p.g, p.b};
        std::fwrite(rgb, 1, 3, f);
    }
    return std::fclose(f) == 0;
}

// Reads the regions every poll interval until `done` holds for what was read; returns when
// that became true, estimated half-way between this read and the previous one.
template <typename Done>
Clock::time_point pollUntil(XSession& x, const std::vector<Rect>& regions, const Options& o,
                            Done done, const char* what) {
    const auto deadline = Clock::now() + kScreenTimeout;
    Clock::time_point previous = Clock::now();
    for (;;) {
        std::vector<Snapshot> shots;
        for (const Rect& r : regions) {
            shots.push_back(x.grab(r));
        }
        const Clock::time_point read = Clock::now();
        if (done(shots)) {
            return previous + (read - previous) / 2;
        }
        if (read > deadline) {
            std::string files;
            for (std::size_t i = 0; i < shots.size(); ++i) {
                const std::string file = "vesk-bench-region" + std::to_string(i) + ".ppm";
                if (writePpm(shots[i], file)) {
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
const QRect kFirstFrameProbe{120, 72, 67, 73};
const Rgb kBlack{0, 0, 0};

std::vector<std::string> childEnvironment(const std::string& runtimeDir) {
    return {"QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=" + runtimeDir};
}

StartupRun startOnce(XSession& x, const Options& o, const std::string& program,
                     const std::string& title, const std::vector<std::string>& env) {
    x.drainEvents();
    const Child child = x.spawn(program, env, o.childLog);
    const std::optional<Mapped> mapped = x.waitForMap(child, title, kMapTimeout);
    if (!mapped) {
        reap(child.pid, milliseconds(0));
        throw std::runtime_error(program + " did not map a window titled " + title);
    }
    StartupRun run;
    run.mapMs = msBetween(child.started, mapped->at);
    const Rect probe = toRect(kFirstFrameProbe, x.originOf(mapped->window));
    const Clock::time_point painted = pollUntil(
        x, {probe}, o, [](const std::vector<Snapshot>& s) { return !s[0].uniform(kBlack); },
        "the first frame");
    run.paintMs = msBetween(child.started, painted);
    sleepFor(milliseconds(o.settleMs));
    const std::optional<Resident> resident = residentOf(child.pid);
    keepSmaps(o, child.pid, "start-" + title);
    run.peakKiB = resident ? static_cast<double>(resident->peakKiB) : 0.0;
    x.requestClose(mapped->window);
    const Ended ended = reap(child.pid, milliseconds(5000));
    if (!WIFEXITED(ended.status) || WEXITSTATUS(ended.status) != 0) {
        std::fprintf(stderr, "note: %s did not end cleanly on WM_DELETE_WINDOW (status %d)\n",
                     program.c_str(), ended.status);
    }
    sleepFor(milliseconds(100));
    return run;
}

struct StartupResults {
    std::vector<double> veskMap, baseMap, veskPaint, basePaint, veskPeak, basePeak;
};

StartupResults measureStartup(XSession& x, const Options& o, const std::vector<std::string>& env) {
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

class Game {
  public:
    Game(XSession& x, const Options& o, PlayResults& results, int wantMisses)
        : x_(x), o_(o), results_(results), wantMisses_(wantMisses) {}

    void play(const std::vector<std::string>& env) {
        x_.drainEvents();
        const Child child = x_.spawn(o_.vesk, env, o_.childLog);
        pid_ = child.pid;
        const std::optional<Mapped> mapped = x_.waitForMap(child, kVeskTitle, kMapTimeout);
        if (!mapped) {
            reap(pid_, milliseconds(0));
            throw std::runtime_error("vesk did not map its window");
        }
        const auto origin = x_.originOf(mapped->window);
        const std::vector<QRect> cards = cardRects();
        for (std::size_t p = 0; p < cards.size(); ++p) {
            rect_[p] = toRect(cards[p], origin);
        }
        waitForDeal();
        try {
            while (pairsLeft_ > 0) {
                turn();
                sleepFor(milliseconds(60));
            }
        } catch (...) {
            kill(pid_, SIGKILL);
            reap(pid_, milliseconds(1000));
            throw;
        }
        // The last pair brings up the closing message box; the game is done with.
        if (const std::optional<Resident> r = residentOf(pid_)) {
            results_.peakAfter.push_back(static_cast<double>(r->peakKiB) / 1024.0);
        }
        keepSmaps(o_, pid_, "game-Vesk");
        kill(pid_, SIGTERM);
        reap(pid_, milliseconds(3000));
        sleepFor(milliseconds(100));
    }

  private:
    // Every card shows the same picture, the back, once the window has been painted; until
    // then the cards' places are of one colour (the unpainted window, or its background).
    void waitForDeal() {
        std::vector<Rect> all(rect_.begin(), rect_.end());
        pollUntil(
            x_, all, o_,
            [this](const std::vector<Snapshot>& s) {
                for (const Snapshot& card : s) {
                    if (!(card == s[0]) || card.uniform(card.at(0, 0))) {
                        return false;
                    }
                }
                back_ = s[0];
                return true;
            },
            "the dealt cards");
    }

    // Clicks card `pos` and returns the click's instant.
    Clock::time_point clickCard(int pos) {
        const Rect& r = rect_[static_cast<std::size_t>(pos)];
        x_.movePointer(r.centreX(), r.centreY());
        sleepFor(milliseconds(30));  // as a player's pointer comes to rest before the press
        return x_.click(1);
    }

    // The first pick of a turn: returns its face colour.
    Rgb pickFirst(int a) {
        const Clock::time_point clicked = clickCard(a);
        Snapshot face;
        const Clock::time_point shown = pollUntil(
            x_, {rect_[static_cast<std::size_t>(a)]}, o_,
            [&](const std::vector<Snapshot>& s) {
                face = s[0];
                return !(s[0] == back_);
            },
            "a first pick's face");
        results_.response.push_back(msBetween(clicked, shown));
        if (clicks_++ == 0) {
            results_.first.push_back(msBetween(clicked, shown));
        }
        return backgroundOf(face);
    }

    // The second pick: records the response and the delay; returns whether it was a pair and
    // the face colour of `b` (meaningful on a miss only, when no reveal covers it).
    std::pair<bool, Rgb> pickSecond(int a, int b) {
        const std::vector<Rect> both = {rect_[static_cast<std::size_t>(a)],
                                        rect_[static_cast<std::size_t>(b)]};
        const Clock::time_point clicked = clickCard(b);
        Snapshot face;
        Clock::time_point lastRead = clicked;
        const Clock::time_point shown = pollUntil(
            x_, {both[1]}, o_,
            [&](const std::vector<Snapshot>& s) {
                face = s[0];
                return !(s[0] == back_);
            },
            "a second pick's face");
        results_.response.push_back(msBetween(clicked, shown));
        ++clicks_;
        if (pairsLeft_ == 1) {
            // The last two cards: their removal brings up the closing message box, which
            // shares the paint, so it is not timed.
            return {true, backgroundOf(face)};
        }

        bool pair = false;
        int reads = 0;
        const Clock::time_point settled = pollUntil(
            x_, both, o_,
            [&](const std::vector<Snapshot>& s) {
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
        return {pair, backgroundOf(face)};
    }

    std::vector<int> remaining() const {
        std::vector<int> left;
        for (int p = 0; p < 10; ++p) {
            if (!removed_[static_cast<std::size_t>(p)]) {
                left.push_back(p);
            }
        }
        return left;
    }

    std::optional<Rgb>& colour(int p) { return colour_[static_cast<std::size_t>(p)]; }

    // A remaining known card other than `not` whose colour does (or does not) pair with `c`.
    std::optional<int> knownCard(Rgb c, bool pairing, int not_) {
        for (int p : remaining()) {
            if (p != not_ && colour(p) && samePair(*colour(p), c) == pairing) {
                return p;
            }
        }
        return std::nullopt;
    }

    std::optional<int> unknownCard(int not_) {
        for (int p : remaining()) {
            if (p != not_ && !colour(p)) {
                return p;
            }
        }
        return std::nullopt;
    }

    // One turn, chosen like a player with a perfect memory who sometimes misses on purpose
    // until enough misses have been measured.
    void turn() {
        int a = -1;
        int b = -1;
        const bool missWanted = static_cast<int>(results_.flipBack.size()) < wantMisses_ &&
                                deliberateMisses_ < kDeliberateMissesPerGame;
        if (missWanted) {
            for (int p : remaining()) {
                if (colour(p)) {
                    if (const auto q = knownCard(*colour(p), false, p)) {
                        a = p;
                        b = *q;
                        break;
                    }
                }
            }
            if (a >= 0) {
                ++deliberateMisses_;
            }
        }
        if (a < 0) {
            for (int p : remaining()) {
                if (colour(p)) {
                    if (const auto q = knownCard(*colour(p), true, p)) {
                        a = p;
                        b = *q;
                        break;
                    }
                }
            }
        }
        Rgb first{};
        if (a < 0) {
            a = *unknownCard(-1);
        }
        first = pickFirst(a);
        colour(a) = first;
        if (b < 0) {
            if (const auto q = knownCard(first, true, a)) {
                b = *q;
            } else if (const auto u = unknownCard(a)) {
                b = *u;
            } else {
                b = *knownCard(first, false, a);
            }
        }
        const auto [pair, second] = pickSecond(a, b);
        if (pair) {
            removed_[static_cast<std::size_t>(a)] = true;
            removed_[static_cast<std::size_t>(b)] = true;
            --pairsLeft_;
        } else if (!colour(b)) {
            colour(b) = second;
        }
    }

    static constexpr int kDeliberateMissesPerGame = 6;

    XSession& x_;
    const Options& o_;
    PlayResults& results_;
    int wantMisses_;
    pid_t pid_ = -1;
    std::array<Rect, 10> rect_{};
    std::array<std::optional<Rgb>, 10> colour_{};
    std::array<bool, 10> removed_{};
    Snapshot back_;
    int pairsLeft_ = 5;
    int deliberateMisses_ = 0;
    int clicks_ = 0;
};

// The baseline window's answer to clicks: a square appears and goes 500 ms (left button) or
// 1000 ms (right button) later. Measures what Qt alone costs on the same path.
void baselineBatch(XSession& x, const Options& o, const std::vector<std::string>& env, int trials,
                   PlayResults& results) {
    x.drainEvents();
    const Child child = x.spawn(o.baseline, env, o.childLog);
    const std::optional<Mapped> mapped = x.waitForMap(child, o.baselineTitle, kMapTimeout);
    if (!mapped) {
        reap(child.pid, milliseconds(0));
        throw std::runtime_error("the baseline did not map its window");
    }
    const Rect square = toRect(QRect(120, 72, 67, 73), x.originOf(mapped->window));
    sleepFor(milliseconds(300));
    const Snapshot blank = x.grab(square);
    x.movePointer(square.centreX(), square.centreY());
    for (int i = 0; i < trials; ++i) {
        sleepFor(milliseconds(30));
        const bool left = i % 2 == 0;
        const Clock::time_point clicked = x.click(left ? 1 : 3);
        const Clock::time_point shown = pollUntil(
            x, {square}, o, [&](const std::vector<Snapshot>& s) { return !(s[0] == blank); },
            "the baseline's square");
        results.response.push_back(msBetween(clicked, shown));
        if (i == 0) {
            results.first.push_back(msBetween(clicked, shown));
        }
        const Clock::time_point gone = pollUntil(
            x, {square}, o, [&](const std::vector<Snapshot>& s) { return s[0] == blank; },
            "the baseline's square go");
        (left ? results.flipBack : results.removal)
            .push_back(msBetween(clicked, gone) - (left ? 500.0 : 1000.0));
        sleepFor(milliseconds(60));
    }
    if (const std::optional<Resident> r = residentOf(child.pid)) {
        results.peakAfter.push_back(static_cast<double>(r->peakKiB) / 1024.0);
    }
    keepSmaps(o, child.pid, "play-Baseline");
    x.requestClose(mapped->window);
    reap(child.pid, milliseconds(5000));
    sleepFor(milliseconds(100));
}

void measurePlay(XSession& x, const Options& o, const std::vector<std::string>& env,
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

// The first three fields of /proc/loadavg: other work on the machine shows in the spread.
std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

int run(const Options& o) {
    std::optional<VirtualServer> server;
    std::string display = o.display;
    if (display.empty()) {
        server.emplace();
        display = server->display();
    }
    XSession x(display);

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
    const std::vector<std::string> env = childEnvironment(runtimeDir);

    utsname host{};
    uname(&host);
    std::printf("Vesk benchmark on %s %s, %ld CPUs, Xvfb %s 1024x768x24, no window manager\n",
                host.sysname, host.release, sysconf(_SC_NPROCESSORS_ONLN), display.c_str());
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
