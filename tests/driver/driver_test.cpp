// The driver's own faults that the end-to-end tests would only show as a slow or puzzling failure:
// a program dying at start must be reported at once and with its signal, the environment and log
// given to a program must be the ones it gets, the memory of a finished program must be its own,
// and a watch of the screen must tell when a change came. Runs under vesk_with_xvfb.
//
// Usage: vesk_driver_tests [gtest options] <path to crash_at_start>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <X11/Xlib.h>

#include <filesystem>

#include "child_process.h"
#include "player.h"
#include "screen_watch.h"
#include "xdriver.h"

namespace {

using namespace std::chrono_literals;
using namespace vesk::xdriver;
using namespace vesk::process;
using vesk::xdriver::Display;  // not Xlib's

std::string crashingProgram;

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Driver, AProgramThatCrashesAtStartIsReportedWithinASecondWithItsSignal) {
    ASSERT_FALSE(crashingProgram.empty()) << "usage: vesk_driver_tests <path to crash_at_start>";
    Display x;
    Process program = Process::start(crashingProgram);
    const auto began = Clock::now();
    try {
        x.waitForMainWindow(program, "Vesk", 20s);
        FAIL() << "a program that never maps a window was reported as having one";
    } catch (const ProgramEnded& e) {
        const auto took = std::chrono::duration_cast<Millis>(Clock::now() - began);
        EXPECT_LT(took, 1000ms) << "the wait sat on after the program had died";
        EXPECT_FALSE(e.status.exited);
        EXPECT_EQ(e.status.signal, SIGSEGV);
        EXPECT_NE(std::string(e.what()).find("signal 11 (Segmentation fault)"), std::string::npos)
            << e.what();
        std::printf("reported after %lld ms: %s\n", static_cast<long long>(took.count()), e.what());
    }
}

TEST(Driver, AMessageBoxWaitEndsWhenTheProgramExits) {
    Display x;
    Process program = Process::start("sh", StartOptions().withArgs({"-c", "sleep 0.2; exit 4"}));
    const auto began = Clock::now();
    try {
        x.waitForMessageBox(program, x.root(), 20s);
        FAIL() << "a box was reported for a program without windows";
    } catch (const ProgramEnded& e) {
        EXPECT_LT(Clock::now() - began, 1000ms);
        EXPECT_TRUE(e.status.exitedWith(4)) << e.status.describe();
    }
}

TEST(Driver, AProgramGetsTheEnvironmentGivenAndWritesToItsLog) {
    char name[] = "/tmp/vesk-driver-log-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    std::fclose(fdopen(fd, "w"));
    setenv("VESK_DRIVER_REMOVED", "inherited", 1);
    setenv("VESK_DRIVER_KEPT", "kept", 1);
    Process program =
        Process::start("sh", StartOptions()
                                 .withArgs({"-c",
                                            "echo \"$VESK_DRIVER_SET/${VESK_DRIVER_REMOVED-unset}/"
                                            "$VESK_DRIVER_KEPT\"; echo oops >&2; exit 3"})
                                 .withEnvironment({"VESK_DRIVER_SET=given", "VESK_DRIVER_REMOVED"})
                                 .withLog(name));
    const auto status = program.wait(10s);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->exitedWith(3)) << status->describe();
    EXPECT_EQ(status->shellStatus(), 3);
    EXPECT_EQ(readFile(name), "given/unset/kept\noops\n");
    std::remove(name);
}

TEST(Driver, AProgramThatCannotBeStartedEndsWithStatus127) {
    Process program = Process::start("/nonexistent/vesk-driver-program");
    const auto status = program.wait(10s);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->exitedWith(127)) << status->describe();
}

TEST(Driver, APeakMemoryIsThatOfTheFinishedProgram) {
    // dd copies through one 40 MB buffer, then ends.
    Process program =
        Process::start("dd", StartOptions()
                                 .withArgs({"if=/dev/zero", "of=/dev/null", "bs=40M", "count=1"})
                                 .withLog("/dev/null"));
    const auto status = program.wait(30s);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->exitedWith(0)) << status->describe();
    ASSERT_TRUE(program.peakKiBAfterEnd());
    EXPECT_GT(*program.peakKiBAfterEnd(), 40000);
    EXPECT_LT(*program.peakKiBAfterEnd(), 400000);
    EXPECT_FALSE(program.resident()) << "memory figures for a program that has ended";

    Process sleeper = Process::start("sleep", StartOptions().withArgs({"30"}));
    const auto resident = sleeper.resident();
    ASSERT_TRUE(resident) << "no memory figures for a running program";
    EXPECT_GT(resident->peakKiB, 0);
    EXPECT_GE(resident->peakKiB, resident->nowKiB);
}

TEST(Driver, AGrabOfTheScreenReadsItsPixels) {
    Display x;
    // The virtual server's root window is black; the pointer is not drawn into grabs.
    const Image screen = x.grab(x.root(), 10, 20, 300, 200);
    EXPECT_EQ(screen.width, 300);
    EXPECT_EQ(screen.height, 200);
    EXPECT_EQ(screen.pixels.size(), 300u * 200u);
    EXPECT_TRUE(screen.uniform(Rgb{0, 0, 0}));
    EXPECT_THROW(x.grab(x.root(), 0, 0, 5000, 10), std::runtime_error);
}

// The benchmark times the game by this watch, and the turns wait by it: the change must be placed
// between the read that did not show it and the one that did, and a watch that never sees it
// must give up naming what it waited for, with its last read kept for a look.
TEST(Driver, AWatchPlacesAChangeBetweenTwoReadsAndGivesUpWithItsLastRead) {
    Display x;
    const vesk::oracle::Rect square{40, 40, 20, 20};
    const auto fill = [&](unsigned long pixel) {
        const int screen = DefaultScreen(x.raw());
        XSetForeground(x.raw(), DefaultGC(x.raw(), screen), pixel);
        XFillRectangle(x.raw(), x.root(), DefaultGC(x.raw(), screen), square.x, square.y,
                       static_cast<unsigned>(square.w), static_cast<unsigned>(square.h));
        XSync(x.raw(), False);
    };
    Watch how;
    how.interval = std::chrono::microseconds(2000);
    how.timeout = 5s;
    int reads = 0;
    Clock::time_point drawnAt;
    const Seen seen = watchRegions(
        x, x.root(), {square}, how,
        [&](const std::vector<Image>& shots) {
            ++reads;
            if (!shots[0].uniform(Rgb{0, 0, 0})) {
                return true;
            }
            if (reads == 3) {
                fill(WhitePixel(x.raw(), DefaultScreen(x.raw())));
                drawnAt = Clock::now();
            }
            return false;
        },
        "a white square");
    fill(BlackPixel(x.raw(), DefaultScreen(x.raw())));
    EXPECT_EQ(reads, 4) << "the read after the square was drawn did not see it";
    EXPECT_LT(seen.before, drawnAt);
    EXPECT_GT(seen.at, drawnAt);
    EXPECT_GT(seen.estimate(), seen.before);
    EXPECT_LT(seen.estimate(), seen.at);

    const std::string dir = testing::TempDir() + "vesk-watch-test";
    std::filesystem::create_directories(dir);
    how.timeout = 50ms;
    how.keepLastReadAs = dir + "/region";
    try {
        watchRegions(
            x, x.root(), {square}, how, [](const std::vector<Image>&) { return false; },
            "a square that never comes");
        FAIL() << "a watch that never saw what it waited for returned";
    } catch (const WatchTimeout& e) {
        EXPECT_NE(std::string(e.what()).find("a square that never comes"), std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find(dir + "/region0.ppm"), std::string::npos) << e.what();
        EXPECT_TRUE(std::filesystem::exists(dir + "/region0.ppm"));
    }
    std::filesystem::remove_all(dir);
}

// --- The player with a perfect memory ----------------------------------------------------------

using vesk::player::halvesOfOneWord;
using vesk::player::Memory;
using vesk::player::nextPicks;

constexpr std::uint16_t kAll = 0x3ff;

Memory unseen() {
    Memory m;
    m.fill(-1);
    return m;
}

TEST(Player, PicksAPairSeenBeforeAnythingNew) {
    Memory m = unseen();
    m[2] = 3;
    m[7] = 8;
    m[9] = 1;
    const auto p = nextPicks(m, kAll, -1, halvesOfOneWord);
    EXPECT_EQ(p.first, 2);
    EXPECT_EQ(p.second, 7);
    // The same pair off the board (or out of reach) is no pick: two unseen places are.
    const auto q = nextPicks(m, kAll & ~(1u << 7), -1, halvesOfOneWord);
    EXPECT_EQ(q.first, 0);
    EXPECT_EQ(q.second, 1);
}

TEST(Player, WithATurnOpenPicksThePartnerElseSomethingNewElseAnything) {
    struct Case {
        const char* what;
        Memory seen;
        std::uint16_t available;
        int open;
        int expected;
    };
    Memory partnerSeen = unseen();
    partnerSeen[4] = 6;
    partnerSeen[8] = 1;
    Memory allSeen = {0, 5, 1, 6, 2, 7, 3, 8, 4, 9};
    const Case cases[] = {
        {"partner seen", partnerSeen, kAll, 4, 8},
        {"partner seen, out of reach", partnerSeen, kAll & ~(1u << 8), 4, 0},
        {"nothing seen", unseen(), kAll, 0, 1},
        {"everything seen, partner gone", allSeen, 0b1111110000u | 0b1u, 0, 4},
        {"nothing left", unseen(), 1u << 3, 3, -1},
    };
    for (const Case& c : cases) {
        const auto p = nextPicks(c.seen, c.available, c.open, halvesOfOneWord);
        EXPECT_EQ(p.first, c.expected) << c.what;
        EXPECT_EQ(p.second, -1) << c.what;
    }
}

TEST(Player, PairsByColourWhenOnlyColoursAreKnown) {
    // The benchmark names a face by its colour: two places of one colour are a pair.
    Memory m = unseen();
    m[1] = 0x4080ff;
    m[6] = 0x4080ff;
    m[3] = 0xff8040;
    const auto p = nextPicks(m, kAll, -1, [](int a, int b) { return a == b; });
    EXPECT_EQ(p.first, 1);
    EXPECT_EQ(p.second, 6);
    EXPECT_EQ(nextPicks(m, kAll, 3, [](int a, int b) { return a == b; }).first, 0);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1) {
        crashingProgram = argv[1];
    }
    return RUN_ALL_TESTS();
}
