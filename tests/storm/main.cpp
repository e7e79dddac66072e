// The input storm: plays many games of the real program under an X server (Xvfb, started by
// vesk_with_xvfb), each flooded with real X input in bursts faster than the game's delays: clicks
// anywhere in the window (cards, removed cards' places, the reveal, labels, background),
// double-clicks, long presses, drags, other buttons, the wheel and keys that must do nothing.
// After every burst the board read off the screen must be one the game can show at all (no more
// than two faces, a pair up only with its word shown large, removed cards in pairs and for good)
// and one that some order of the input and the timers leads to (see model.h). Now and then the
// storm holds still: then no turn may wait longer than its delay, and the board must come to rest
// exactly as the input leads. Each game ends with space, Enter, a click on the retire button, the
// close box, or by playing on to the last pair, and must end exactly so: the right box or none,
// then exit status 0.
//
// Usage: vesk_storm [--seed N] [--games N] [--only GAME] [--verbose] <path to vesk>
// VESK_STORM_SEED and VESK_STORM_GAMES stand in for --seed and --games. Without a seed the storm
// takes one from the clock; it prints the seed either way. The program deals from the clock, so a
// seed repeats the storm's input, not the deals it meets.
#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "game.h"
#include "storm.h"

namespace {

using namespace vesk::storm;

// Keys that must change nothing. Left out: space and Enter (and the keys Qt reads as them), which
// retire from the button; Tab, Shift+Tab and the arrows with any modifier, which take the focus
// onto the cards (Control+Tab does not).
const std::vector<KeyChord> kHarmlessKeys = {
    {"a", nullptr},      {"q", nullptr},        {"z", nullptr},       {"m", nullptr},
    {"7", nullptr},      {"Escape", nullptr},   {"Tab", "Control_L"}, {"Home", nullptr},
    {"End", nullptr},    {"Prior", nullptr},    {"Next", nullptr},    {"BackSpace", nullptr},
    {"Delete", nullptr}, {"Insert", nullptr},   {"F1", nullptr},      {"F2", nullptr},
    {"Menu", nullptr},   {"c", "Control_L"},    {"w", "Control_L"},   {"q", "Control_L"},
    {"x", "Alt_L"},      {"Escape", "Shift_L"},
};

// --- The command line ----------------------------------------------------------------------------

struct Options {
    std::string vesk;
    std::uint64_t seed = 0;
    int games = 20;
    int only = -1;
    bool verbose = false;
};

std::optional<std::uint64_t> number(const char* text) {
    if (text == nullptr || *text == '\0') {
        return std::nullopt;
    }
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (*end != '\0') {
        return std::nullopt;
    }
    return value;
}

[[noreturn]] void usage(const char* why) {
    std::fprintf(
        stderr,
        "vesk_storm: %s\n"
        "usage: vesk_storm [--seed N] [--games N] [--only GAME] [--verbose] <path to vesk>\n"
        "       VESK_STORM_SEED and VESK_STORM_GAMES stand in for --seed and --games\n",
        why);
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options o;
    std::optional<std::uint64_t> seed = number(std::getenv("VESK_STORM_SEED"));
    if (const auto games = number(std::getenv("VESK_STORM_GAMES"))) {
        o.games = static_cast<int>(*games);
    }
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() {
            const auto v = i + 1 < argc ? number(argv[++i]) : std::nullopt;
            if (!v) {
                usage((arg + " wants a number").c_str());
            }
            return *v;
        };
        if (arg == "--seed") {
            seed = value();
        } else if (arg == "--games") {
            o.games = static_cast<int>(value());
        } else if (arg == "--only") {
            o.only = static_cast<int>(value());
        } else if (arg == "--verbose") {
            o.verbose = true;
        } else if (!arg.empty() && arg[0] == '-') {
            usage(("unknown option " + arg).c_str());
        } else if (o.vesk.empty()) {
            o.vesk = arg;
        } else {
            usage("more than one program given");
        }
    }
    if (o.vesk.empty()) {
        usage("no program given");
    }
    o.seed = seed
                 ? *seed
                 : static_cast<std::uint64_t>(Clock::now().time_since_epoch().count()) % 1000000007;
    return o;
}

// Keys the virtual keyboard lacks are left out, not failed on.
std::vector<KeyChord> availableKeys(Display& x) {
    std::vector<KeyChord> keys;
    for (const KeyChord& key : kHarmlessKeys) {
        try {
            if (key.modifier != nullptr) {
                x.pressKey(Display::keysym(key.modifier));
                x.releaseKey(Display::keysym(key.modifier));
            }
            x.pressKey(Display::keysym(key.name));
            x.releaseKey(Display::keysym(key.name));
            keys.push_back(key);
        } catch (const std::invalid_argument& e) {
            std::printf("storm: leaving out the key %s: %s\n", key.name, e.what());
        }
    }
    return keys;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    // The program under test must open windows on the X server, whatever the caller's setting.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // QImage reads the reference pictures; it needs the application object, not a display.
    int qtArgc = 1;
    QCoreApplication app(qtArgc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    std::printf("storm: seed %llu, %d game(s) (rerun with --seed %llu or VESK_STORM_SEED=%llu)\n",
                static_cast<unsigned long long>(options.seed), options.games,
                static_cast<unsigned long long>(options.seed),
                static_cast<unsigned long long>(options.seed));
    const auto began = Clock::now();
    Display x;
    const BoardReader reader;
    const std::vector<KeyChord> keys = availableKeys(x);
    BoxLooks looks;
    Tally tally;

    for (int g = 1; g <= options.games; ++g) {
        if (options.only >= 0 && g != options.only) {
            continue;
        }
        const auto gameBegan = Clock::now();
        std::seed_seq gameSeed{static_cast<std::uint32_t>(options.seed),
                               static_cast<std::uint32_t>(options.seed >> 32),
                               static_cast<std::uint32_t>(g)};
        StormedGame game(x, reader, looks, keys, tally, options.vesk, gameSeed, options.verbose);
        ++tally.games;
        std::string failure;
        Ending ending = Ending::CloseBox;
        try {
            ending = game.play();
        } catch (const std::exception& e) {
            failure = e.what();
        }
        tally.actions += game.actions();
        const auto took = since(gameBegan);
        const auto& log = game.log();
        auto printLog = [&](std::size_t steps) {
            const std::size_t from = log.size() > steps ? log.size() - steps : 0;
            std::printf("    the game's last %zu steps:\n", log.size() - from);
            for (std::size_t i = from; i < log.size(); ++i) {
                std::printf("      %s\n", log[i].c_str());
            }
        };
        if (failure.empty()) {
            ++tally.passed;
            ++tally.endings[ending];
            std::printf("game %d: %d burst(s), %d actions, ended by %s: ok (%.1f s)\n", g,
                        game.bursts(), game.actions(), endingName(ending),
                        static_cast<double>(took.count()) / 1000.0);
            if (game.gaveUp()) {
                // No fault, but the player should have found the pairs: show how it went.
                std::printf("    the player gave up finding the pairs\n");
                printLog(60);
            }
        } else {
            ++tally.failed;
            std::printf("game %d: FAILED after %d burst(s), %d actions (%.1f s): %s\n%s\n", g,
                        game.bursts(), game.actions(), static_cast<double>(took.count()) / 1000.0,
                        failure.c_str(), game.state().c_str());
            printLog(80);
        }
    }

    const double seconds = static_cast<double>(since(began).count()) / 1000.0;
    std::printf(
        "storm: seed %llu: %d game(s), %ld actions (%ld X input events), %ld boards "
        "checked (%ld after a quiet period) in %.1f s\n",
        static_cast<unsigned long long>(options.seed), tally.games, tally.actions, tally.xEvents,
        tally.checks, tally.quietChecks, seconds);
    std::printf("storm: ended by");
    for (const Ending e : {Ending::Space, Ending::Return, Ending::ButtonClick, Ending::CloseBox,
                           Ending::Completion}) {
        std::printf(" %s: %d;", endingName(e), tally.endings[e]);
    }
    std::printf(" games where the player gave up finding pairs and retired: %d\n",
                tally.finisherGaveUp);
    std::printf("storm: at most %zu ways a game could stand at once\n", tally.mostWays);
    std::printf("%d passed, %d failed\n", tally.passed, tally.failed);
    return tally.failed == 0 && tally.passed > 0 ? 0 : 1;
}
