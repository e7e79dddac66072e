// vesk_bench: measures the game against the least a Qt Widgets program does, on a virtual X
// server of its own, the programs always in turn:
//
//   start-up (startup.*)   the game, another build of it (--other), the empty floor
//                          (baseline_window.cpp) and the Japanese floor (japanese_floor.cpp):
//                          exec to the window mapped and to its first frame, and peak memory;
//   play (play.*)          the delays of a closed turn and the response to a click, against
//                          the empty floor answering clicks alike;
//   scale (scale.*)        the game's peak memory at screen scales 1x and 2x;
//   report (report.*)      figures, and the game against its floors as ratios.
//
// The screen is read back with XGetImage every poll interval; a change is dated half-way
// between the read that first saw it and the one before. The deal is random, so the benchmark
// plays like a player with a perfect memory who tells pairs by their colour (the driver's
// ColourMemory). It drives the programs through the tests' driver and aims by their written-down
// layout. It always exits 0 once it has measured: a time is never a failure.
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "options.h"
#include "play.h"
#include "programs.h"
#include "report.h"
#include "scale.h"
#include "startup.h"
#include "stats.h"
#include "xvfb.h"

namespace bench {
namespace {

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
    std::printf("  vesk           %s\n", o.vesk.c_str());
    if (!o.other.empty()) {
        std::printf("  other          %s\n", o.other.c_str());
    }
    std::printf("  empty floor    %s\n", o.baseline.c_str());
    if (!o.japanese.empty()) {
        std::printf("  Japanese floor %s\n", o.japanese.c_str());
    }
    std::printf("  load average at the start: %s\n\n", loadAverage().c_str());
    std::fflush(stdout);

    if (o.startup) {
        reportStartup(measureStartup(x, o, env));
        std::printf("\n");
        std::fflush(stdout);
    }
    if (o.play) {
        PlayResults vesk, base;
        measurePlay(x, o, env, vesk, base);
        reportPlay(vesk, base);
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
