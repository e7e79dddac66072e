/*
 * Starts, watches and stops the programs the benchmark measures on its X display. startProgram and
 * startGameOnScreen hand back a Started whose process, window and client origin the other helpers
 * use. peakMiB and keepSmaps read /proc for that process and are called while it still runs,
 * before closeProgram or endGame stop it. pollUntil and turnOptions give screen reads the poll
 * interval from the options and a five-second timeout, keeping the last read under one file name
 * when a wait runs out.
 */
#include "programs.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "game_start.h"

namespace bench {

std::vector<std::string> childEnvironment(const std::string& display,
                                          const std::string& runtimeDir) {
    // QT_QPA_PLATFORM=xcb makes Qt draw through X on `display`, the server the benchmark reads
    // back.
    return {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=" + runtimeDir};
}

namespace {

// What a wait that runs out keeps of the screen, for a look.
const char* const kLastReadFiles = "vesk-bench-region";

std::string logOf(const Options& o) {
    // With no --child-log, the programs' output is thrown away.
    return o.childLog.empty() ? "/dev/null" : o.childLog;
}

}  // namespace

Started startProgram(Display& x, const Options& o, const std::string& program,
                     const std::string& title, const std::vector<std::string>& env) {
    Process process = Process::start(
        program, vesk::process::StartOptions().withEnvironment(env).withLog(logOf(o)));
    const std::optional<TopLevel> mapped = x.waitForMainWindow(process, title, kMapTimeout);
    // A window not mapped within kMapTimeout (20 s) ends the benchmark: the exception reaches
    // main, which prints it and exits 1.
    if (!mapped) {
        throw std::runtime_error(program + " did not map a window titled " + title);
    }
    // Read once; onScreen adds it to the written-down layout to aim clicks and screen reads.
    const vesk::xdriver::Geometry origin = x.geometry(mapped->window);
    return {std::move(process), *mapped, origin};
}

Started startGameOnScreen(Display& x, const Options& o, const std::string& program,
                          const std::vector<std::string>& env, int scale, Image& back) {
    vesk::driver::GameStart how;
    how.environment = env;
    how.log = logOf(o);
    how.scale = scale;
    how.mapTimeout = kMapTimeout;
    how.dealTimeout = kScreenTimeout;
    vesk::driver::StartedGame game = vesk::driver::startGame(x, program, how);
    back = std::move(game.back);
    const vesk::xdriver::Geometry origin = x.geometry(game.window.window);
    return {std::move(game.process), game.window, origin};
}

void closeProgram(Display& x, Started& s) {
    x.sendDeleteWindow(s.window.window);
    // A program that does not exit 0 within five seconds is only noted, and the benchmark goes on.
    const auto status = s.process.wait(milliseconds(5000));
    if (!status || !status->exitedWith(0)) {
        std::fprintf(stderr, "note: %s did not end cleanly on WM_DELETE_WINDOW (%s)\n",
                     s.process.program().c_str(),
                     status ? status->describe().c_str() : "still running, killed");
    }
}

void endGame(Started& s) {
    // The wait's outcome is not checked.
    s.process.signal(SIGTERM);
    s.process.wait(milliseconds(3000));
}

double peakMiB(const Process& p) {
    const auto r = p.resident();
    // A peak of 51200 KiB, for example, gives 50.0 MiB; an unreadable value gives 0, which callers
    // record like any other.
    return r ? static_cast<double>(r->peakKiB) / 1024.0 : 0.0;
}

void keepSmaps(const Options& o, pid_t pid, const std::string& label) {
    if (o.smapsDir.empty()) {
        return;
    }
    // Counted per label over the whole run, so a second game-Vesk gives game-Vesk-2.smaps beside
    // game-Vesk-1.smaps.
    static std::map<std::string, int> counts;
    const std::string file =
        o.smapsDir + "/" + label + "-" + std::to_string(++counts[label]) + ".smaps";
    std::error_code error;
    // An error here is not reported directly; if the directory is missing, the output file cannot
    // open and the check below prints the note.
    std::filesystem::create_directories(o.smapsDir, error);
    // /proc files report no size, so they are read through rather than copied.
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
    std::ofstream out(file);
    out << in.rdbuf();
    if (!in || !out) {
        std::fprintf(stderr, "note: cannot keep %s\n", file.c_str());
    }
}

Clock::time_point pollUntil(Display& x, const std::vector<Rect>& regions, const Options& o,
                            const vesk::xdriver::RegionsDone& done, const char* what) {
    vesk::xdriver::Watch how;
    // The default of 500 gives one read every half millisecond; both the poll interval and the
    // timeout apply to every region watched.
    how.interval = std::chrono::microseconds(o.pollUs);
    how.timeout = kScreenTimeout;
    how.keepLastReadAs = kLastReadFiles;
    return vesk::xdriver::watchRegions(x, x.root(), regions, how, done, what).estimate();
}

vesk::driver::TurnOptions turnOptions(const Options& o) {
    vesk::driver::TurnOptions turns;
    turns.poll = std::chrono::microseconds(o.pollUs);
    turns.faceTimeout = kScreenTimeout;
    turns.settleTimeout = kScreenTimeout;
    turns.pointerRest = milliseconds(30);  // as a player's pointer comes to rest before the press
    turns.keepLastReadAs = kLastReadFiles;
    return turns;
}

}  // namespace bench
