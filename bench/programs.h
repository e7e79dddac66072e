// What the parts of the benchmark share: the programs it starts on its display, the screen it
// reads back, and the time between the two.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "options.h"
#include "oracle.h"
#include "screen_watch.h"
#include "turns.h"
#include "xdriver.h"

namespace bench {

using std::chrono::milliseconds;
using vesk::oracle::Rect;
using vesk::process::Process;
using vesk::xdriver::Clock;
using vesk::xdriver::Display;
using vesk::xdriver::Image;
using vesk::xdriver::Rgb;
using vesk::xdriver::TopLevel;
namespace oracle = vesk::oracle;

inline const std::string kVeskTitle{oracle::kTitle};
constexpr milliseconds kMapTimeout{20000};
constexpr milliseconds kScreenTimeout{5000};
const Rgb kBlack{0, 0, 0};

// Milliseconds from `from` to `to`.
inline double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

inline void sleepFor(std::chrono::microseconds duration) {
    std::this_thread::sleep_for(duration);
}

// `r` of the client area of a window whose top left corner is at `origin` on the screen.
inline Rect onScreen(const Rect& r, const vesk::xdriver::Geometry& origin) {
    return {r.x + origin.rootX, r.y + origin.rootY, r.w, r.h};
}

// What the programs get besides the inherited environment: the display, the X platform, and a
// private runtime directory, as a desktop session would give them.
std::vector<std::string> childEnvironment(const std::string& display,
                                          const std::string& runtimeDir);

// A program started on the display, its window mapped.
struct Started {
    Process process;
    TopLevel window;
    vesk::xdriver::Geometry origin;  // where its client area lies on the screen
};

// Starts `program` and waits for its window titled `title`; a program that dies on the way is
// reported at once, with its exit status or signal.
Started startProgram(Display& x, const Options& o, const std::string& program,
                     const std::string& title, const std::vector<std::string>& env);
// Starts the game through the driver (its startGame) at screen `scale`, with the benchmark's log
// and timeouts, and tells where its client area lies on the screen; `back` is its card back.
Started startGameOnScreen(Display& x, const Options& o, const std::string& program,
                          const std::vector<std::string>& env, int scale, Image& back);
// Asks the window to close as a window manager's close box does, and waits for the program.
void closeProgram(Display& x, Started& s);
// Ends a game whose closing box may be up, as a session would end it.
void endGame(Started& s);

// The peak resident set (VmHWM) of a running program, MiB; 0 if it cannot be read.
double peakMiB(const Process& p);
// Keeps the memory map of `pid` as DIR/<label>-<n>.smaps (--smaps), for a look at where memory
// went.
void keepSmaps(const Options& o, pid_t pid, const std::string& label);

// Reads the regions of the screen every poll interval until `done` holds for what was read; returns
// when that became true, estimated half-way between this read and the previous one. Throws,
// keeping the last read as vesk-bench-region<n>.ppm, when the screen never shows `what`.
Clock::time_point pollUntil(Display& x, const std::vector<Rect>& regions, const Options& o,
                            const vesk::xdriver::RegionsDone& done, const char* what);

// How the benchmark plays a turn: polled as the screen above, with its timeouts, the pointer at
// rest before each press.
vesk::driver::TurnOptions turnOptions(const Options& o);

}  // namespace bench
