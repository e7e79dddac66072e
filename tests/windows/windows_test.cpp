// The Windows program as a Windows player gets it, run under Wine on a virtual X server: the
// portable zip and the installer that tools/windows writes. Each test works in the Wine prefix of
// its ctest test (with-wine-prefix) and drives the program through the shared X driver.
//
// Usage: vesk_windows_tests ZIP SETUP_EXE FOLDER LINUX_SCREENSHOT WINE_PROGRAM SCRATCH_DIR
// (FOLDER: the portable folder unpacked, LINUX_SCREENSHOT: docs/screenshot.png, the Linux start
// screen)
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "game_start.h"
#include "oracle.h"
#include "qimage_pixels.h"
#include "screen_board.h"
#include "xdriver.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vesk::process::Clock;
using vesk::process::ExitStatus;
using vesk::process::Millis;
using vesk::process::Process;
using vesk::process::StartOptions;
using vesk::screen::BoardReader;
using vesk::screen::Look;
using vesk::xdriver::Display;
using vesk::xdriver::TopLevel;
using vesk::xdriver::WindowId;

fs::path zipFile, setupFile, wineProgram, scratch, windowsFolder, linuxScreenshot;

// Wine starts its services with a new prefix and ends a program a few seconds after its last
// window has gone.
constexpr Millis kWineStart = 60s;
constexpr Millis kWineEnd = 30s;

fs::path prefix() {
    const char* dir = std::getenv("VESK_WINE_PREFIX");
    return dir ? fs::path(dir) : fs::path();
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Every file under `dir`, as paths relative to it with '/' between the parts.
std::set<std::string> filesUnder(const fs::path& dir) {
    std::set<std::string> files;
    if (!fs::exists(dir)) {
        return files;
    }
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file()) {
            files.insert(fs::relative(entry.path(), dir).generic_string());
        }
    }
    return files;
}

// The files under `dir` with their sizes and modification times: what a program wrote changes it.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> folderState(
    const fs::path& dir) {
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> state;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        state[fs::relative(entry.path(), dir).generic_string()] = {
            entry.is_regular_file() ? entry.file_size() : 0, entry.last_write_time()};
    }
    return state;
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// Runs a command to its end; its exit status, or nullopt if it outlived `timeout`.
std::optional<ExitStatus> run(const std::string& program, std::vector<std::string> args,
                              Millis timeout, std::vector<std::string> environment = {},
                              std::string log = {}) {
    Process p = Process::start(program, StartOptions()
                                            .withArgs(std::move(args))
                                            .withEnvironment(std::move(environment))
                                            .withLog(std::move(log)));
    return p.wait(timeout);
}

// Waits until Wine's server for the test's prefix has ended, with every program in it: only then
// is the registry written back to its files.
void settleWine() {
    const auto status = run("wineserver", {"-w"}, kWineEnd, {"WINEPREFIX=" + prefix().string()});
    ASSERT_TRUE(status) << "Wine's server did not end";
}

// One registry key of a saved Wine registry file: its values as the file writes them.
std::optional<std::map<std::string, std::string>> registryKey(const fs::path& file,
                                                              const std::string& key) {
    std::istringstream in(readFile(file));
    std::string line;
    std::optional<std::map<std::string, std::string>> values;
    const std::string header = "[" + key + "]";
    while (std::getline(in, line)) {
        if (line.rfind('[', 0) == 0) {
            if (values) {
                break;
            }
            if (line.rfind(header, 0) == 0) {
                values.emplace();
            }
            continue;
        }
        const auto eq = line.find("\"=");
        if (values && line.rfind('"', 0) == 0 && eq != std::string::npos) {
            (*values)[line.substr(1, eq - 1)] = line.substr(eq + 2);
        }
    }
    return values;
}

// The Windows user of the prefix (its folder under C:\users).
fs::path userFolder() {
    for (const auto& entry : fs::directory_iterator(prefix() / "drive_c" / "users")) {
        if (entry.path().filename() != "Public") {
            return entry.path();
        }
    }
    return {};
}

// Starts the game under Wine through the driver: `args` is Wine's command line, the game's own
// or one that opens it. Its window may belong to any process of Wine's.
vesk::driver::StartedGame startUnderWine(Display& x, std::vector<std::string> args,
                                         vesk::driver::GameStart how = {}) {
    how.args = std::move(args);
    how.owner = vesk::driver::WindowOwner::AnyProcess;
    how.mapTimeout = kWineStart;
    how.dealTimeout = kWineStart;
    return vesk::driver::startGame(x, wineProgram.string(), how);
}

// The game's window under Wine, as the board reader sees it: turns a card, retires.
class WineGameWindow {
  public:
    WineGameWindow(Display& x, const TopLevel& main) : x_(x), window_(main.window), pid_(main.pid) {
        x_.focus(window_);
    }

    bool waitFor(const std::function<bool(const vesk::screen::BoardView&)>& wanted,
                 Millis timeout = 10s) {
        const auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            const auto image =
                x_.grab(window_, 0, 0, vesk::oracle::kClientWidth, vesk::oracle::kClientHeight);
            if (wanted(BoardReader::shared().read(image))) {
                return true;
            }
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    void turnUp(int pos) {
        const auto& r = vesk::oracle::kCardRects[pos];
        x_.click(window_, r.x + r.w / 2, r.y + r.h / 2);
        ASSERT_TRUE(waitFor([pos](const auto& b) { return b.look(pos) == Look::Face; }))
            << "card " << pos << " showed no face";
    }

    // Space presses the focused retire button; the box that says so is then dismissed by Return,
    // given the keyboard first as a window manager would.
    void retire() {
        x_.tapKey("space");
        std::optional<TopLevel> box;
        const auto deadline = Clock::now() + 10s;
        while (!box && Clock::now() < deadline) {
            x_.pump(50ms);
            for (const TopLevel& t : x_.mapped()) {
                if (t.pid == pid_ && t.window != window_ && x_.isViewable(t.window)) {
                    box = t;
                }
            }
        }
        ASSERT_TRUE(box) << "no message box after space";
        x_.focus(box->window);
        x_.tapKey("Return");
    }

    WindowId window() const { return window_; }

  private:
    Display& x_;
    WindowId window_ = 0;
    long pid_ = -1;
};

// --- The start screen ----------------------------------------------------------------------------

// The pixels of `r` that differ from `background` by more than `threshold` in some channel: the
// ink of a text or a caption.
std::vector<bool> inkOf(const vesk::xdriver::Image& image, const vesk::oracle::Rect& r,
                        vesk::xdriver::Rgb background, int threshold) {
    std::vector<bool> ink;
    for (int y = r.y; y < r.bottom(); ++y) {
        for (int x = r.x; x < r.right(); ++x) {
            ink.push_back(vesk::xdriver::channelDistance(image.at(x, y), background) > threshold);
        }
    }
    return ink;
}

// The share of the ink of `a` that `b` also has, at the same place or one pixel off.
double inkFoundIn(const std::vector<bool>& a, const std::vector<bool>& b, int width) {
    const int height = static_cast<int>(a.size()) / width;
    int inked = 0, found = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!a[static_cast<std::size_t>(y * width + x)]) {
                continue;
            }
            ++inked;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy) {
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    near = nx >= 0 && ny >= 0 && nx < width && ny < height &&
                           b[static_cast<std::size_t>(ny * width + nx)];
                }
            }
            found += near ? 1 : 0;
        }
    }
    return inked == 0 ? 0.0 : static_cast<double>(found) / inked;
}

// The Windows program's start screen against the Linux program's (docs/screenshot.png), element
// by element: the same colours, the same ten backs, the instruction in the same Japanese glyphs
// (a font without them would draw empty boxes or nothing), the button's face plain yellow.
TEST(StartScreen, MatchesTheLinuxOneElementForElement) {
    using vesk::xdriver::Image;
    using vesk::xdriver::Rgb;
    namespace oracle = vesk::oracle;
    const QImage png(QString::fromStdString(linuxScreenshot.string()));
    ASSERT_FALSE(png.isNull()) << "cannot read " << linuxScreenshot;
    const Image linux = vesk::xdriver::toImage(png);
    ASSERT_EQ(linux.width, oracle::kClientWidth);
    ASSERT_EQ(linux.height, oracle::kClientHeight);

    Display x;
    vesk::driver::StartedGame started = startUnderWine(x, {(windowsFolder / "vesk.exe").string()});
    Process& vesk = started.process;
    WineGameWindow game(x, started.window);
    EXPECT_EQ(x.geometry(game.window()).width, oracle::kClientWidth);
    EXPECT_EQ(x.geometry(game.window()).height, oracle::kClientHeight);
    const Image wine = x.grab(game.window(), 0, 0, oracle::kClientWidth, oracle::kClientHeight);

    // Plain areas: the window, the empty counter and comment, the inside of the button's face.
    struct Area {
        const char* what;
        oracle::Rect rect;
    };
    const oracle::Rect& retire = oracle::kRetire;
    for (const Area& area : {
             Area{"window", {10, 10, 40, 40}},
             Area{"Label1", oracle::kLabel1},
             Area{"Label3", oracle::kLabel3},
             Area{"cmdRetire's face, left of the caption", {retire.x + 6, retire.y + 6, 12, 29}},
             Area{"cmdRetire's face, right of the caption",
                  {retire.right() - 18, retire.y + 6, 12, 29}},
         }) {
        const Rgb expected = linux.at(area.rect.x + area.rect.w / 2, area.rect.y + area.rect.h / 2);
        for (int yy = area.rect.y; yy < area.rect.bottom(); ++yy) {
            for (int xx = area.rect.x; xx < area.rect.right(); ++xx) {
                ASSERT_EQ(wine.at(xx, yy), expected) << area.what << " at " << xx << "," << yy;
            }
        }
    }
    EXPECT_EQ(wine.at(retire.x + 10, retire.y + 20), oracle::kYellow) << "the button's face";

    // The instruction and the button's caption: the same glyphs, give or take a pixel of
    // hinting.
    const Rgb pink = oracle::kPink;
    const auto linuxText = inkOf(linux, oracle::kLabel2, pink, 80);
    const auto wineText = inkOf(wine, oracle::kLabel2, pink, 80);
    const double wineInLinux = inkFoundIn(wineText, linuxText, oracle::kLabel2.w);
    const double linuxInWine = inkFoundIn(linuxText, wineText, oracle::kLabel2.w);
    std::printf("instruction: %.2f of the Windows ink on the Linux glyphs, %.2f the other way\n",
                wineInLinux, linuxInWine);
    EXPECT_GT(wineInLinux, 0.8) << "the instruction is not drawn in the Linux program's glyphs";
    EXPECT_GT(linuxInWine, 0.8) << "the instruction is not drawn in the Linux program's glyphs";
    const oracle::Rect caption{retire.x + 20, retire.y + 10, retire.w - 40, retire.h - 20};
    const auto linuxCaption = inkOf(linux, caption, oracle::kYellow, 80);
    const auto wineCaption = inkOf(wine, caption, oracle::kYellow, 80);
    const double captionMatch = std::min(inkFoundIn(wineCaption, linuxCaption, caption.w),
                                         inkFoundIn(linuxCaption, wineCaption, caption.w));
    std::printf("caption: %.2f\n", captionMatch);
    // The native style places the caption by its own metrics, a pixel off here and there.
    EXPECT_GT(captionMatch, 0.6) << "the button's caption is not drawn in the Linux glyphs";

    x.sendDeleteWindow(game.window());
    const auto status = vesk.wait(kWineEnd);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->exitedWith(0)) << status->describe();
}

// --- The portable zip ----------------------------------------------------------------------------

TEST(PortableZip, HoldsExactlyWhatTheProgramLoadsAndRunsFromAnyFolderWritingNothing) {
    const fs::path unpacked = scratch / "somewhere else" / "games";
    fs::remove_all(scratch / "somewhere else");
    fs::create_directories(unpacked);
    const auto unzipped = run("unzip", {"-q", zipFile.string(), "-d", unpacked.string()}, 60s);
    ASSERT_TRUE(unzipped && unzipped->exitedWith(0)) << "unzip failed";

    // One folder, Vesk/, with the program, its libraries and the licence texts.
    std::set<std::string> libraries;
    for (const std::string& file : filesUnder(unpacked)) {
        ASSERT_EQ(file.rfind("Vesk/", 0), 0u) << file << " is outside the folder Vesk/";
        const std::string inside = file.substr(5);
        if (inside.rfind("licenses/", 0) == 0 || inside == "vesk.exe") {
            continue;
        }
        EXPECT_EQ(lower(fs::path(inside).extension().string()), ".dll")
            << inside << " is neither the program, a library nor a licence";
        libraries.insert(lower(inside));
    }
    const fs::path folder = unpacked / "Vesk";
    for (const char* licence : {"licenses/Vesk.txt", "licenses/Qt/LGPL-3.0-only.txt",
                                "licenses/Qt/SOURCE.txt", "licenses/GPL-3.txt"}) {
        EXPECT_TRUE(fs::exists(folder / licence)) << licence << " is missing";
    }
    const auto before = folderState(folder);

    // Start, turn a card (which reads a face), close: Wine's loader says which libraries came
    // from where.
    Display x;
    const fs::path log = scratch / "zip-loaddll.log";
    fs::remove(log);
    vesk::driver::GameStart how;
    how.environment = {"WINEDEBUG=+loaddll"};
    how.log = log.string();
    vesk::driver::StartedGame started = startUnderWine(x, {(folder / "vesk.exe").string()}, how);
    Process& vesk = started.process;
    WineGameWindow game(x, started.window);
    ASSERT_NO_FATAL_FAILURE(game.turnUp(0));
    x.sendDeleteWindow(game.window());
    const auto status = vesk.wait(kWineEnd);
    ASSERT_TRUE(status) << "the program did not end after the close box";
    EXPECT_TRUE(status->exitedWith(0)) << status->describe();

    // Loaded L"Z:\\...\\Vesk\\platforms\\qwindows.dll" at 00000002A4A10000: native
    const std::regex loaded(R"re(Loaded L"([^"]+)" at [0-9A-Fa-f]+: (native|builtin))re");
    std::string windowsFolder = "z:" + folder.string();
    std::replace(windowsFolder.begin(), windowsFolder.end(), '/', '\\');
    windowsFolder = lower(windowsFolder) + "\\";
    std::set<std::string> loadedFromFolder;
    std::istringstream lines(readFile(log));
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, loaded)) {
            continue;
        }
        std::string path = lower(m[1].str());
        // The log doubles each backslash.
        path = std::regex_replace(path, std::regex(R"(\\\\)"), "\\");
        if (path.rfind(windowsFolder, 0) == 0) {
            std::string inside = path.substr(windowsFolder.size());
            std::replace(inside.begin(), inside.end(), '\\', '/');
            if (inside != "vesk.exe") {
                loadedFromFolder.insert(inside);
            }
        } else {
            EXPECT_EQ(m[2].str(), "builtin")
                << path << " was loaded from outside the folder: the zip lacks it";
        }
    }
    EXPECT_EQ(loadedFromFolder, libraries) << "the zip's libraries and those loaded differ";
    for (const char* plugin :
         {"platforms/qwindows.dll", "styles/qwindowsvistastyle.dll", "imageformats/qjpeg.dll"}) {
        EXPECT_TRUE(loadedFromFolder.count(plugin)) << plugin << " was not loaded";
    }
    EXPECT_EQ(folderState(folder), before) << "the program changed its folder";
}

// --- The installer -------------------------------------------------------------------------------

const char* const kUninstallKey =
    R"(Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vesk)";

TEST(Installer, InstallsSilentlyStartsFromItsShortcutAndUninstallsWithoutATrace) {
    // The prefix as it is before anything of Vesk comes near it.
    const auto made = run(wineProgram.string(), {"cmd", "/c", "exit"}, kWineStart);
    ASSERT_TRUE(made && made->exitedWith(0));
    ASSERT_NO_FATAL_FAILURE(settleWine());
    const fs::path drive = prefix() / "drive_c";
    const std::set<std::string> filesBefore = filesUnder(drive);

    const auto installed = run(wineProgram.string(), {setupFile.string(), "/S"}, 120s);
    ASSERT_TRUE(installed) << "the silent install did not end";
    EXPECT_TRUE(installed->exitedWith(0)) << installed->describe();
    ASSERT_NO_FATAL_FAILURE(settleWine());

    // Into %LOCALAPPDATA%\Programs\Vesk: the files of the zip and the uninstaller.
    const fs::path user = userFolder();
    ASSERT_FALSE(user.empty()) << "no user folder in the prefix";
    const fs::path installDir = user / "AppData/Local/Programs/Vesk";
    const fs::path unpacked = scratch / "installer-zip";
    fs::remove_all(unpacked);
    const auto unzipped = run("unzip", {"-q", zipFile.string(), "-d", unpacked.string()}, 60s);
    ASSERT_TRUE(unzipped && unzipped->exitedWith(0));
    std::set<std::string> expected = filesUnder(unpacked / "Vesk");
    expected.insert("uninstall.exe");
    EXPECT_EQ(filesUnder(installDir), expected);
    const fs::path shortcut =
        user / "AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Vesk.lnk";
    EXPECT_TRUE(fs::exists(shortcut)) << "no Start-menu shortcut";

    const auto entry = registryKey(prefix() / "user.reg", kUninstallKey);
    ASSERT_TRUE(entry) << "no uninstall entry under HKCU";
    const std::string dir =
        R"(C:\\users\\)" + user.filename().string() + R"(\\AppData\\Local\\Programs\\Vesk)";
    const std::map<std::string, std::string> wanted = {
        {"DisplayName", "\"Vesk\""},
        {"DisplayVersion", "\"1.0.0.0\""},
        {"Publisher", "\"The Vesk developers\""},
        {"DisplayIcon", "\"\\\"" + dir + R"(\\vesk.exe\",0")"},
        {"InstallLocation", "\"" + dir + "\""},
        {"UninstallString", "\"\\\"" + dir + R"(\\uninstall.exe\"")"},
        {"QuietUninstallString", "\"\\\"" + dir + R"(\\uninstall.exe\" /S")"},
        {"NoModify", "dword:00000001"},
        {"NoRepair", "dword:00000001"},
    };
    for (const auto& [name, value] : wanted) {
        EXPECT_EQ(entry->count(name) ? entry->at(name) : "(missing)", value) << name;
    }
    ASSERT_TRUE(entry->count("EstimatedSize"));
    const long sizeKiB = std::stol(entry->at("EstimatedSize").substr(6), nullptr, 16);
    EXPECT_GT(sizeKiB, 5 * 1024) << "EstimatedSize is the installed size in KiB";

    // The shortcut starts the game, as a click on it in the Start menu does (the shell opens
    // the link and starts its program, which is not a child of the opener, so its exit status
    // is not to be had here: the end-to-end tests check that); space retires and Return ends it.
    {
        Display x;
        vesk::driver::GameStart how;
        how.opener = true;
        vesk::driver::StartedGame started =
            startUnderWine(x, {"start", "/unix", shortcut.string()}, how);
        const auto opened = started.process.wait(kWineStart);
        ASSERT_TRUE(opened && opened->exitedWith(0)) << "the shortcut could not be opened";
        WineGameWindow game(x, started.window);
        ASSERT_NO_FATAL_FAILURE(game.retire());
        ASSERT_NO_FATAL_FAILURE(settleWine());  // every program of the prefix has ended
        EXPECT_FALSE(x.isViewable(game.window())) << "the game's window is still up";
    }

    // The silent uninstall that Apps & features would run.
    const auto removed =
        run(wineProgram.string(), {(installDir / "uninstall.exe").string(), "/S"}, 120s);
    ASSERT_TRUE(removed) << "the silent uninstall did not end";
    EXPECT_TRUE(removed->exitedWith(0)) << removed->describe();
    ASSERT_NO_FATAL_FAILURE(settleWine());  // the uninstaller finishes from a copy of itself

    EXPECT_FALSE(fs::exists(installDir)) << "the install folder is left";
    EXPECT_FALSE(fs::exists(shortcut)) << "the shortcut is left";
    EXPECT_FALSE(registryKey(prefix() / "user.reg", kUninstallKey))
        << "the uninstall entry is left";
    for (const char* hive : {"user.reg", "system.reg"}) {
        const std::string text = readFile(prefix() / hive);
        const auto at = lower(text).find("vesk");
        EXPECT_EQ(at, std::string::npos)
            << hive << " still names Vesk, in "
            << text.substr(text.rfind('[', at),
                           std::min<std::size_t>(300, at - text.rfind('[', at) + 80));
    }
    std::vector<std::string> left;
    for (const std::string& file : filesUnder(drive)) {
        if (!filesBefore.count(file) && lower(file).find("vesk") != std::string::npos) {
            left.push_back(file);
        }
    }
    EXPECT_TRUE(left.empty()) << "left behind: " << ::testing::PrintToString(left);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 7) {
        std::fprintf(stderr,
                     "usage: vesk_windows_tests ZIP SETUP_EXE FOLDER LINUX_SCREENSHOT "
                     "WINE_PROGRAM SCRATCH_DIR\n");
        return 2;
    }
    zipFile = fs::absolute(argv[1]);
    setupFile = fs::absolute(argv[2]);
    windowsFolder = fs::absolute(argv[3]);
    linuxScreenshot = fs::absolute(argv[4]);
    wineProgram = fs::absolute(argv[5]);
    scratch = fs::absolute(argv[6]);
    fs::create_directories(scratch);
    if (prefix().empty()) {
        std::fprintf(stderr, "vesk_windows_tests: run me through with-wine-prefix\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
