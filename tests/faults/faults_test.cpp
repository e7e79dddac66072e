// The program in a hostile environment: no Japanese (or any) fonts, no HOME or an unwritable one,
// no X server at all (offscreen), and a check that it never writes a file. Each play case starts
// the real program, picks two cards with real X clicks, retires with the space bar and dismisses
// the box with Return, and expects exit status 0. Runs under vesk_with_xvfb.
//
// Usage: vesk_fault_tests [gtest options] <path to vesk>

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game_start.h"
#include "oracle.h"
#include "xdriver.h"

namespace {

using namespace std::chrono_literals;
using namespace vesk::xdriver;
using namespace vesk::process;
namespace oracle = vesk::oracle;

std::string veskPath;

// A scratch directory for one test, removed after it.
class Scratch {
  public:
    Scratch() {
        char name[] = "/tmp/vesk-faults-XXXXXX";
        if (mkdtemp(name) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = name;
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The last lines of the program's output, for a failure message.
std::string tail(const std::string& log) {
    const std::string text = readFile(log);
    std::size_t from = text.size();
    for (int lines = 0; lines < 4 && from > 0; ++lines) {
        from = text.rfind('\n', from - 1);
        if (from == std::string::npos) {
            from = 0;
            break;
        }
    }
    return text.substr(from);
}

struct PlayCase {
    const char* name;
    std::vector<std::string> environment;  // relative to the scratch directory where "@" stands
    bool underStrace = false;
};

// Starts the program (under strace if asked), picks cards 0 and 1, retires with space, dismisses
// the box with Return, and expects exit status 0.
void playAndRetire(const PlayCase& c, const Scratch& scratch) {
    Display x;
    std::vector<std::string> environment = {"QT_QPA_PLATFORM=xcb"};
    for (std::string entry : c.environment) {
        if (const auto at = entry.find('@'); at != std::string::npos) {
            entry.replace(at, 1, scratch.path());
        }
        environment.push_back(entry);
    }
    const std::string log = scratch / "out";
    vesk::driver::GameStart how;
    how.environment = environment;
    how.log = log;
    std::string program = veskPath;
    if (c.underStrace) {
        // strace -f runs the game as its child, whose window it is.
        how.owner = vesk::driver::WindowOwner::ProgramOrChild;
        how.args = {"-f",
                    "-qq",
                    "-o",
                    scratch / "trace",
                    "-e",
                    "trace=open,openat,openat2,creat,rename,renameat,renameat2,unlink,unlinkat,"
                    "truncate,mkdir,mkdirat,link,linkat,symlink,symlinkat",
                    veskPath};
        program = "strace";
    }
    std::optional<vesk::driver::StartedGame> game;
    try {
        game.emplace(vesk::driver::startGame(x, program, how));
    } catch (const std::exception& e) {
        FAIL() << e.what() << "; its output ends:\n" << tail(log);
    }
    Process& process = game->process;
    const TopLevel* main = &game->window;
    const WindowId window = main->window;
    x.focus(window);
    for (int pos : {0, 1}) {  // the first card turns up, the second closes the turn
        const oracle::Rect& r = oracle::kCardRects[pos];
        x.click(window, r.centreX(), r.centreY());
        std::this_thread::sleep_for(200ms);
    }
    x.tapKey("space");
    const auto box = x.waitForTopLevel(
        [&](const TopLevel& top) {
            return top.pid == main->pid && top.window != window && top.transientFor == window &&
                   x.isViewable(top.window);
        },
        10s, &process);
    ASSERT_TRUE(box) << "space brought no retire box; the output ends:\n" << tail(log);
    // Mapped is not yet ready for keys, the less so under strace: the box gets a moment.
    std::this_thread::sleep_for(300ms);
    x.focus(box->window);
    x.tapKey("Return");
    const auto status = process.wait(10s);
    ASSERT_TRUE(status) << "still running after Return";
    EXPECT_TRUE(status->exitedWith(0)) << status->describe() << "; the output ends:\n" << tail(log);
}

class PlayFaults : public ::testing::TestWithParam<PlayCase> {};

TEST_P(PlayFaults, PlaysRetiresAndEndsWithStatusZero) {
    const Scratch scratch;
    // A fontconfig set-up that knows no font at all.
    std::filesystem::create_directories(scratch / "nofonts");
    std::ofstream(scratch / "nofonts/fonts.conf")
        << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
        << "<fontconfig><cachedir>" << scratch.path() << "/nofonts/cache</cachedir></fontconfig>\n";
    playAndRetire(GetParam(), scratch);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, PlayFaults,
    ::testing::Values(PlayCase{"WithoutAnyFonts", {"FONTCONFIG_FILE=@/nofonts/fonts.conf"}},
                      PlayCase{"WithoutHome", {"HOME"}},
                      PlayCase{"WithAnUnwritableHome", {"HOME=/proc/self"}},
                      PlayCase{"WithAHomeThatDoesNotExist", {"HOME=@/missing"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Without an X server the program still starts and keeps running until told to stop.
TEST(Faults, StartsOffscreenAndKeepsRunning) {
    const Scratch scratch;
    Process process = Process::start(
        veskPath,
        StartOptions().withEnvironment({"QT_QPA_PLATFORM=offscreen"}).withLog(scratch / "out"));
    if (const auto status = process.wait(2s)) {
        FAIL() << "it " << status->describe() << "; the output ends:\n" << tail(scratch / "out");
    }
}

// A whole session under strace: the program opens nothing for writing, and creates, renames or
// removes no file. The terminal and /dev/null are not files it writes.
TEST(Faults, WritesNoFile) {
    const Scratch scratch;
    std::filesystem::create_directory(scratch / "runtime");
    std::filesystem::permissions(scratch / "runtime", std::filesystem::perms::owner_all);
    // The first program on a display without a session bus autolaunches one (dbus-launch) for
    // the accessibility bridge, and strace -f would follow it and wait on the daemon it leaves
    // behind. An untraced session first, as on a desktop where the bus already runs.
    playAndRetire({"BeforeTheTrace", {}}, scratch);
    if (HasFatalFailure()) {
        return;
    }
    const char* asan = std::getenv("ASAN_OPTIONS");
    // LeakSanitizer cannot work under ptrace: a sanitizer build checks for leaks elsewhere.
    playAndRetire({"UnderStrace",
                   {"XDG_RUNTIME_DIR=@/runtime",
                    std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0"},
                   true},
                  scratch);
    if (HasFatalFailure()) {
        return;
    }
    const std::regex write(
        R"re(O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|creat\(|rename|unlink|truncate\(|mkdir|link\(|linkat\(|symlink)re");
    const std::regex device(R"re("/dev/(null|tty[0-9]*|pts/[0-9]+)")re");
    const std::regex failed(R"re(= -1 E)re");
    std::ifstream trace(scratch / "trace");
    ASSERT_TRUE(trace) << "strace wrote no trace";
    std::string line, writes;
    int lines = 0;
    while (std::getline(trace, line)) {
        ++lines;
        if (std::regex_search(line, write) && !std::regex_search(line, device) &&
            !std::regex_search(line, failed)) {
            writes += line + "\n";
        }
    }
    EXPECT_GT(lines, 0) << "the trace is empty";
    EXPECT_EQ(writes, "") << "the program wrote files";
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1) {
        veskPath = std::filesystem::absolute(argv[1]).string();
    }
    return RUN_ALL_TESTS();
}
