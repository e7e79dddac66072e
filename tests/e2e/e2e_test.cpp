// End-to-end tests of the real program. vesk runs under an X server (Xvfb, started by
// vesk_with_xvfb) and is driven only as a user and a window manager would drive it: XTest clicks
// and keys, input focus, the close box. It is judged only by what the screen shows, which windows
// appear, and how the process ends.
//
// Usage: vesk_e2e_tests [gtest options] <path to vesk>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "colour_memory.h"
#include "game_start.h"
#include "oracle.h"
#include "screen_board.h"
#include "turns.h"
#include "xdriver.h"
#include "xvfb.h"

namespace {

using namespace std::chrono_literals;
using namespace vesk::oracle;
using vesk::process::Process;
using vesk::screen::BoardReader;
using vesk::screen::BoardView;
using vesk::screen::kSamePicture;
using vesk::screen::Look;
using vesk::screen::sameColour;
using vesk::xdriver::Clock;
using vesk::xdriver::Display;
using vesk::xdriver::Image;
using vesk::xdriver::Millis;
using vesk::xdriver::Rgb;
using vesk::xdriver::Size;
using vesk::xdriver::TopLevel;
using vesk::xdriver::WindowId;

std::string veskPath;

// --- What the window should look like -----------------------------------------------------------

constexpr Rgb kLightBlue = kCounter.back;
constexpr Rgb kLightGreen = kComment.back;

// How early a delayed change (kFlipBackDelay, kRemovalDelay) may be seen (timer and clock
// granularity) before it counts as premature.
constexpr Millis kEarlyTolerance = 20ms;

double fractionOf(const Image& image, const Rect& r, const std::function<bool(Rgb)>& property) {
    int count = 0;
    for (int y = r.y; y < r.bottom(); ++y) {
        for (int x = r.x; x < r.right(); ++x) {
            count += property(image.at(x, y)) ? 1 : 0;
        }
    }
    return static_cast<double>(count) / static_cast<double>(r.w * r.h);
}

bool near(Rgb a, Rgb b, int tolerance) {
    return vesk::xdriver::channelDistance(a, b) <= tolerance;
}

bool isDark(Rgb p) {
    return p.r < 90 && p.g < 90 && p.b < 90;
}

// A face as the player sees it: most of the card one plain colour, with dark characters on it.
bool looksLikePlainFace(const Image& screen, const Rect& card) {
    const Rgb background = vesk::screen::faceColour(screen, card);
    return vesk::screen::fractionNear(screen, card, background, 24) > 0.5 &&
           fractionOf(screen, card, isDark) > 0.03;
}

// The game's pictures scaled as it scales them; loaded once, in the QCoreApplication of main.
const BoardReader& reader() {
    return BoardReader::shared();
}

// The screen as read at one moment: the window's pixels and the board they show.
struct Screen {
    Image image;
    BoardView board;
    Clock::time_point at;

    Look look(int pos) const { return board.look(pos); }
    std::string describe() const { return board.describe(); }
};

// A card picked, and the screen read once its face was up.
struct Picked {
    vesk::driver::Pick pick;
    Screen screen;
};

// --- The fixture: one program under test per test ----------------------------------------------

class VeskE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(veskPath.empty()) << "usage: vesk_e2e_tests <path to vesk>";
        x_ = std::make_unique<Display>();
        vesk::driver::StartedGame started = vesk::driver::startGame(*x_, veskPath);
        vesk_.emplace(std::move(started.process));
        window_ = started.window.window;
        turns_.emplace(*x_, window_, std::move(started.back), 1, vesk::driver::TurnOptions{},
                       &*vesk_);
        // What a window manager does with a newly mapped window: give it the keyboard.
        x_->focus(window_);
        // The ten places show one picture: it must be the back.
        const Screen dealt = grabScreen();
        for (int pos = 0; pos < kCards; ++pos) {
            ASSERT_EQ(dealt.look(pos), Look::Back) << "the dealt board: " << dealt.describe();
        }
    }

    Screen grabScreen() {
        Screen s;
        try {
            s.image = x_->grab(window_, 0, 0, kClientWidth, kClientHeight);
        } catch (const std::runtime_error&) {
            // The window is gone: say how the program ended, if it did.
            vesk_->throwIfEnded("the window's pixels");
            throw;
        }
        s.at = Clock::now();
        s.board = reader().read(s.image);
        return s;
    }

    // Polls the screen until `wanted` holds; the screen at that moment, or nullopt on timeout.
    std::optional<Screen> waitForScreen(const std::function<bool(const Screen&)>& wanted,
                                        Millis timeout) {
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            Screen s = grabScreen();
            if (wanted(s)) {
                return s;
            }
            if (Clock::now() >= deadline) {
                return std::nullopt;
            }
            std::this_thread::sleep_for(5ms);
        }
    }

    // Clicks card `pos` and waits until it shows a face; the pick, and the screen read then.
    std::optional<Picked> turnUp(int pos) {
        const auto pick = pickCard(pos);
        if (!pick) {
            return std::nullopt;
        }
        Screen s = grabScreen();
        if (s.look(pos) != Look::Face) {
            ADD_FAILURE() << "card " << pos << " was clicked and shows no face: " << s.describe();
            return std::nullopt;
        }
        return Picked{*pick, std::move(s)};
    }

    // The second pick of a turn, and what it showed: both faces up for a miss, or the pair shown
    // large over the board (which hides the cards below the reveal) for a find.
    struct ClosedTurn {
        vesk::driver::Pick pick;
        Screen screen;
        std::optional<int> pair;  // the upper half's face value, when a pair was found
    };
    std::optional<ClosedTurn> closeTurn(int first, int second) {
        const auto pick = pickCard(second);
        if (!pick) {
            return std::nullopt;
        }
        Screen s = grabScreen();
        if (!s.board.revealPair && !(s.look(first) == Look::Face && s.look(second) == Look::Face)) {
            ADD_FAILURE() << "card " << second << " was picked second and neither showed its face "
                          << "nor a found pair: " << s.describe();
            return std::nullopt;
        }
        return ClosedTurn{*pick, s, s.board.revealPair};
    }

    // Waits for a closed turn to be carried out as `expected`: a miss turned back, or a found
    // pair gone from the board with its word. When the screen first showed it, and the screen
    // read then; nullopt after a failure.
    struct CarriedOut {
        Clock::time_point at;
        Screen screen;
    };
    std::optional<CarriedOut> carriedOut(int first, int second, vesk::driver::Outcome expected) {
        const bool miss = expected == vesk::driver::Outcome::Missed;
        try {
            const vesk::driver::Settled settled = turns_->settle(first, second);
            Screen s = grabScreen();
            if (settled.outcome != expected) {
                ADD_FAILURE() << (miss ? "the missed cards " : "the found pair ") << first << "/"
                              << second << (miss ? " left the board: " : " turned back: ")
                              << s.describe();
                return std::nullopt;
            }
            if (!miss && s.board.revealShown) {
                ADD_FAILURE() << "the found pair " << first << "/" << second
                              << " left the board and its word stayed: " << s.describe();
                return std::nullopt;
            }
            return CarriedOut{settled.at.at, std::move(s)};
        } catch (const vesk::xdriver::WatchTimeout& e) {
            ADD_FAILURE() << (miss ? "the missed cards never turned back"
                                   : "the found pair did not leave the board")
                          << " (" << e.what() << "): " << grabScreen().describe();
            return std::nullopt;
        }
    }

    std::unique_ptr<Display> x_;
    std::optional<Process> vesk_;
    WindowId window_ = 0;
    std::optional<vesk::driver::Turns> turns_;

  private:
    std::optional<vesk::driver::Pick> pickCard(int pos) {
        try {
            return turns_->pick(pos);
        } catch (const vesk::xdriver::WatchTimeout& e) {
            ADD_FAILURE() << "card " << pos << " was clicked and showed no face (" << e.what()
                          << "): " << grabScreen().describe();
            return std::nullopt;
        }
    }
};

Millis since(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration_cast<Millis>(end - start);
}

// --- The window and its layout ------------------------------------------------------------------

TEST_F(VeskE2E, WindowIsTitledVeskWithAFixedClientAreaAndAcceptsTheCloseBox) {
    const auto g = x_->geometry(window_);
    EXPECT_EQ(g.width, kClientWidth);
    EXPECT_EQ(g.height, kClientHeight);
    EXPECT_EQ(x_->title(window_), kTitle);

    const auto limits = x_->sizeLimits(window_);
    ASSERT_TRUE(limits) << "no minimum and maximum size hints: the window could be resized";
    EXPECT_EQ(limits->first, (Size{kClientWidth, kClientHeight}));
    EXPECT_EQ(limits->second, (Size{kClientWidth, kClientHeight}));

    EXPECT_TRUE(x_->acceptsDeleteWindow(window_));
    EXPECT_TRUE(x_->messageBoxes(vesk_->pid(), window_).empty());
}

// The sides of the pictures in the window icon (_NET_WM_ICON), in its order; -1 for one not square.
std::vector<int> iconSides(const std::vector<vesk::xdriver::Icon>& icons) {
    std::vector<int> sides;
    for (const auto& icon : icons) {
        sides.push_back(icon.width == icon.height ? icon.width : -1);
    }
    return sides;
}

// The icon theme's drawing of side `side`, or where the theme has none, the next larger drawing
// reduced to it.
QImage iconDrawing(int side) {
    const auto drawn = std::find_if(kIconThemeSizes.begin(), kIconThemeSizes.end(),
                                    [side](int theme) { return theme >= side; });
    if (drawn == kIconThemeSizes.end()) {
        return {};
    }
    const QImage png =
        QImage(QString(":/vesk/vesk-%1.png").arg(*drawn)).convertToFormat(QImage::Format_ARGB32);
    return *drawn == side ? png
                          : png.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The desktop gets the program's icon at every size a title bar, a task bar and a task switcher
// draw it at, each the icon theme's picture, at twice the size on a screen of scale 2: waits until
// the window carries them all (once its first frame is up) and compares them pixel by pixel.
void expectWindowIcon(Display& x, WindowId window, int scale) {
    std::vector<int> sides;
    for (const int side : kIconSizes) {
        sides.push_back(scale * side);
    }
    std::vector<vesk::xdriver::Icon> icons = x.icons(window);
    for (const auto deadline = Clock::now() + 2s;
         iconSides(icons) != sides && Clock::now() < deadline;) {
        std::this_thread::sleep_for(20ms);
        icons = x.icons(window);
    }
    ASSERT_EQ(iconSides(icons), sides) << "at scale " << scale;
    for (const auto& icon : icons) {
        const QImage drawing = iconDrawing(icon.width);
        ASSERT_EQ(drawing.width(), icon.width);
        // Compared premultiplied: the window's pixmaps hold them so, and a translucent pixel may
        // come back one step off once its alpha is divided out again.
        int worst = 0;
        for (int y = 0; y < icon.height; ++y) {
            for (int x = 0; x < icon.width; ++x) {
                const QRgb sent =
                    qPremultiply(icon.argb[static_cast<std::size_t>(y * icon.width + x)]);
                const QRgb drawn = qPremultiply(drawing.pixel(x, y));
                worst = std::max({worst, std::abs(qAlpha(sent) - qAlpha(drawn)),
                                  std::abs(qRed(sent) - qRed(drawn)),
                                  std::abs(qGreen(sent) - qGreen(drawn)),
                                  std::abs(qBlue(sent) - qBlue(drawn))});
            }
        }
        EXPECT_LE(worst, 1) << "the " << icon.width << " px icon differs from its drawing";
    }
}

TEST_F(VeskE2E, TheWindowIconOffersEverySize) {
    expectWindowIcon(*x_, window_, 1);
}

TEST(WindowIconE2E, EverySizeComesAtTwiceTheSizeOnAScreenOfScale2) {
    // The window at scale 2 (1164x886) needs a screen larger than the tests' own.
    const vesk::xdriver::VirtualServer server(1280, 1024);
    Display x(server.display().c_str());
    vesk::driver::GameStart how;
    how.environment = {"DISPLAY=" + server.display(), "QT_SCALE_FACTOR=2"};
    how.scale = 2;
    vesk::driver::StartedGame started = vesk::driver::startGame(x, veskPath, how);
    expectWindowIcon(x, started.window.window, 2);
}

TEST_F(VeskE2E, StartingScreenShowsTheLayoutColoursAndTenCardBacks) {
    const Screen s = grabScreen();

    struct Sample {
        const char* where;
        int x, y;
        Rgb colour;
        int tolerance;
    };
    const Sample samples[] = {
        {"window, top left", 4, 4, kPink, 0},
        {"window, bottom right", kClientWidth - 5, kClientHeight - 5, kPink, 0},
        {"window, between the cards", 20, 300, kPink, 0},
        {"hidden upper reveal", kRevealUp.x + 4, kRevealUp.y + 4, kPink, 0},
        {"hidden upper reveal, right", kRevealUp.x + kRevealUp.w - 3, kRevealUp.y + 3, kPink, 0},
        {"hidden lower reveal", kRevealDown.x + 4, kRevealDown.y + 4, kPink, 0},
        {"Label1, top left", kLabel1.x + 2, kLabel1.y + 2, kLightBlue, 0},
        {"Label1, bottom right", kLabel1.x + kLabel1.w - 3, kLabel1.y + kLabel1.h - 3, kLightBlue,
         0},
        {"Label1, middle (no count yet)", kLabel1.x + kLabel1.w / 2, kLabel1.y + kLabel1.h / 2,
         kLightBlue, 0},
        {"Label3, top left", kLabel3.x + 2, kLabel3.y + 2, kLightGreen, 0},
        {"Label3, bottom right", kLabel3.x + kLabel3.w - 3, kLabel3.y + kLabel3.h - 3, kLightGreen,
         0},
    };
    for (const Sample& sample : samples) {
        const Rgb seen = s.image.at(sample.x, sample.y);
        EXPECT_TRUE(near(seen, sample.colour, sample.tolerance))
            << sample.where << " at (" << sample.x << "," << sample.y << ") is " << int(seen.r)
            << "," << int(seen.g) << "," << int(seen.b);
    }
    // Just outside the labels the window shows: the boxes end where they should.
    EXPECT_TRUE(near(s.image.at(kLabel1.x - 1, kLabel1.y + 5), kPink, 0));
    EXPECT_TRUE(near(s.image.at(kLabel1.x + kLabel1.w, kLabel1.y + 5), kPink, 0));
    EXPECT_TRUE(near(s.image.at(kLabel3.x - 1, kLabel3.y + 5), kPink, 0));
    EXPECT_TRUE(near(s.image.at(kLabel3.x + kLabel3.w, kLabel3.y + 5), kPink, 0));

    // The button's face is drawn by the style, shaded around its yellow.
    const auto yellowish = [](Rgb p) { return p.r > 220 && p.g > 220 && p.b < 150; };
    EXPECT_GT(fractionOf(s.image, kRetire, yellowish), 0.6) << "cmdRetire is not yellow";
    EXPECT_FALSE(yellowish(s.image.at(kRetire.x - 1, kRetire.y + kRetire.h / 2)));
    EXPECT_FALSE(yellowish(s.image.at(kRetire.x + kRetire.w, kRetire.y + kRetire.h / 2)));

    EXPECT_GT(vesk::screen::fractionNear(s.image, kLabel2, kPink, 0), 0.5)
        << "Label2 does not stand on the window's pink";
    EXPECT_TRUE(s.board.instructionShown) << "Label2 shows no blue instruction";
    EXPECT_FALSE(s.board.countShown) << "the counter shows a count before a turn";
    EXPECT_FALSE(s.board.commentShown) << "Label3 comments before a turn";

    for (int pos = 0; pos < kCards; ++pos) {
        const Rect& card = kCardRects[pos];
        EXPECT_LT(vesk::screen::meanDifference(s.image, card.x, card.y, reader().back()),
                  kSamePicture)
            << "card " << pos << " does not show the back picture";
        // Just outside each card the window shows.
        const Rect& r = kCardRects[pos];
        EXPECT_TRUE(near(s.image.at(r.x - 1, r.y + r.h / 2), kPink, 0)) << "left of card " << pos;
        EXPECT_TRUE(near(s.image.at(r.x + r.w, r.y + r.h / 2), kPink, 0))
            << "right of card " << pos;
    }
}

// --- Turning cards ------------------------------------------------------------------------------

// Plays turns over the cards in order, waiting out any pair found by chance, until a turn misses.
// Returns the two missed positions, both face up, and when the second was clicked; nullopt if
// every turn happened to find a pair.
struct Miss {
    int first, second;
    Clock::time_point secondClickedAt;
    Screen bothUp;
};

class TurnE2E : public VeskE2E {
  protected:
    std::optional<Miss> playUntilMiss() {
        for (int first = 0; first + 1 < kCards; first += 2) {
            const int second = first + 1;
            const auto oneUp = turnUp(first);
            if (!oneUp) {
                return std::nullopt;
            }
            EXPECT_TRUE(looksLikePlainFace(oneUp->screen.image, kCardRects[first]))
                << "card " << first << " is up but is no plain-coloured face with characters";
            for (int other = first + 1; other < kCards; ++other) {
                EXPECT_EQ(oneUp->screen.look(other), Look::Back) << oneUp->screen.describe();
            }
            const auto turn = closeTurn(first, second);
            if (!turn) {
                return std::nullopt;
            }
            if (!turn->pair) {
                return Miss{first, second, turn->pick.clickedAt, turn->screen};
            }
            if (!carriedOut(first, second, vesk::driver::Outcome::Paired)) {
                return std::nullopt;
            }
        }
        return std::nullopt;
    }
};

TEST_F(TurnE2E, ClickedCardsTurnUpAndAMissTurnsBackAfterHalfASecond) {
    const auto miss = playUntilMiss();
    if (HasFailure()) {
        return;
    }
    if (!miss) {
        GTEST_SKIP() << "this deal put every pair side by side: no turn could miss";
    }
    const Image& up = miss->bothUp.image;
    EXPECT_TRUE(looksLikePlainFace(up, kCardRects[miss->second]));
    EXPECT_FALSE(sameColour(miss->bothUp.board.cards[miss->first].background,
                            miss->bothUp.board.cards[miss->second].background))
        << "two cards that are no pair share a background colour";
    EXPECT_TRUE(miss->bothUp.board.countShown) << "the counter shows no count after a turn";
    EXPECT_TRUE(miss->bothUp.board.commentShown) << "Label3 has no comment after a turn";
    EXPECT_TRUE(near(up.at(kRevealUp.x + 4, kRevealUp.y + 4), kPink, 0))
        << "a miss shows the reveal";

    const auto back = carriedOut(miss->first, miss->second, vesk::driver::Outcome::Missed);
    ASSERT_TRUE(back);
    const Millis delay = since(miss->secondClickedAt, back->at);
    EXPECT_GE(delay, kFlipBackDelay - kEarlyTolerance) << "the miss turned back too early";
    EXPECT_LE(delay, kFlipBackDelay + 1500ms) << "the miss turned back far too late";
    EXPECT_TRUE(back->screen.board.countShown) << "the count went away";
}

TEST_F(TurnE2E, AClickDuringTheMissDelayTurnsTheMissBackAtOnce) {
    const auto miss = playUntilMiss();
    if (HasFailure()) {
        return;
    }
    if (!miss) {
        GTEST_SKIP() << "this deal put every pair side by side: no turn could miss";
    }
    // The miss came from the first turns in order, so every card after it is still face down.
    const int third = miss->second + 1;
    ASSERT_EQ(miss->bothUp.look(third), Look::Back) << miss->bothUp.describe();
    turns_->click(third);
    const auto settled = waitForScreen(
        [&](const Screen& s) {
            return s.look(miss->first) == Look::Back && s.look(miss->second) == Look::Back &&
                   s.look(third) == Look::Face;
        },
        3s);
    ASSERT_TRUE(settled) << grabScreen().describe();
    EXPECT_LT(since(miss->secondClickedAt, settled->at), kFlipBackDelay - kEarlyTolerance)
        << "the miss was left to its timer instead of turning back with the next pick";
}

// --- Ending the program -------------------------------------------------------------------------

// The first key pressed on the fresh window: the retire button has the focus, so either key
// presses it.
class RetireKeyE2E : public VeskE2E, public ::testing::WithParamInterface<const char*> {};

TEST_P(RetireKeyE2E, OpensTheRetireBoxAndReturnThereEndsWithStatusZero) {
    x_->tapKey(GetParam());
    const auto box = x_->waitForMessageBox(*vesk_, window_, 5s);
    ASSERT_TRUE(box) << "no message box appeared";
    EXPECT_EQ(box->title, kTitle);
    EXPECT_EQ(box->transientFor, window_);
    EXPECT_EQ(x_->messageBoxes(vesk_->pid(), window_).size(), 1u);

    // The box waits for the player: the program does not end behind it.
    EXPECT_FALSE(vesk_->wait(300ms)) << "the program ended while its box was up";
    EXPECT_TRUE(x_->isViewable(box->window));

    // A window manager hands the keyboard to a new dialog; Return presses its one button.
    x_->focus(box->window);
    x_->tapKey("Return");
    const auto status = vesk_->wait(5s);
    ASSERT_TRUE(status) << "the program did not end after its box was dismissed";
    EXPECT_TRUE(status->exitedWith(0)) << status->describe();
}

INSTANTIATE_TEST_SUITE_P(FirstKey, RetireKeyE2E, ::testing::Values("space", "Return"),
                         [](const auto& info) { return std::string(info.param); });

// The close box at a quiet moment, with one card up, and while a closed turn waits for its timer.
class CloseBoxE2E : public VeskE2E, public ::testing::WithParamInterface<int> {};

TEST_P(CloseBoxE2E, EndsWithStatusZeroAndNoBox) {
    const int picks = GetParam();
    if (picks >= 1) {
        turnUp(0);
    }
    if (picks >= 2) {
        ASSERT_TRUE(closeTurn(0, 1));
    }
    x_->sendDeleteWindow(window_);
    const auto status = vesk_->wait(5s);
    ASSERT_TRUE(status) << "the program did not end after the close box";
    EXPECT_TRUE(status->exitedWith(0)) << status->describe();

    x_->sync();
    x_->pump(0ms);
    for (const TopLevel& top : x_->mapped()) {
        if (top.window != window_) {
            EXPECT_NE(top.pid, vesk_->pid()) << "the program mapped a window: " << top.title;
            EXPECT_NE(top.pid, -1) << "a window of unknown origin was mapped: " << top.title;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Picks, CloseBoxE2E, ::testing::Values(0, 1, 2),
                         [](const auto& info) { return std::to_string(info.param) + "CardsUp"; });

// --- A whole game -------------------------------------------------------------------------------

// Plays like a player with a perfect memory, knowing only what the screen shows: a card's
// background colour names its pair. Finding the fifth pair must congratulate and end with 0.
TEST_F(VeskE2E, AWholeGamePlayedByColoursEndsWithTheCongratulationBoxAndStatusZero) {
    // The player remembers colours; the faces read are kept to check them against.
    vesk::screen::ColourMemory colours;
    std::array<int, kCards> value{};
    auto remember = [&](const vesk::driver::Pick& pick, const Screen& s) {
        colours.see(pick.pos, pick.colour);
        value[pick.pos] = s.board.cards[pick.pos].value;
    };
    std::uint16_t onBoard = (1u << kCards) - 1;

    int turns = 0;
    while (onBoard != 0) {
        ASSERT_LT(turns, 10) << "a player who remembers every card needs at most ten turns";
        ++turns;
        // A pair already seen goes first; otherwise a card never seen, then its partner if that
        // is known, else another card never seen.
        const int first = colours.next(onBoard, -1).first;
        ASSERT_GE(first, 0);
        const auto up = turnUp(first);
        ASSERT_TRUE(up);
        remember(up->pick, up->screen);
        const int second = colours.next(onBoard, first).first;
        ASSERT_GE(second, 0) << "a card is up and no other card is left to pick";
        const bool partnerKnown = colours.samePair(first, second);
        const auto turn = closeTurn(first, second);
        ASSERT_TRUE(turn);

        if (!turn->pair) {
            // Both faces are up: the colours tell this is no pair, and so must the faces.
            remember(turn->pick, turn->screen);
            EXPECT_FALSE(colours.samePair(first, second))
                << "cards " << first << " and " << second << " share a colour and were no pair";
            EXPECT_NE(std::abs(value[first] - value[second]), 5)
                << "the faces " << value[first] << " and " << value[second]
                << " belong together and were not found";
            const auto back = carriedOut(first, second, vesk::driver::Outcome::Missed);
            ASSERT_TRUE(back);
            EXPECT_GE(since(turn->pick.clickedAt, back->at), kFlipBackDelay - kEarlyTolerance);
            continue;
        }

        // A pair: its word shows large, first half above, until both cards leave the board. The
        // reveal may hide the second card; its face is the other half of the word.
        const int upper = *turn->pair;
        EXPECT_TRUE(value[first] == upper || value[first] == upper - 5)
            << "card " << first << " shows face " << value[first] << " and the pair shown is "
            << upper - 5 << "/" << upper;
        const int otherHalf = value[first] == upper ? upper - 5 : upper;
        if (partnerKnown) {
            EXPECT_EQ(value[second], otherHalf)
                << "card " << second << " was seen earlier with another face";
        }
        if (turn->screen.look(second) == Look::Face) {  // not under the reveal
            EXPECT_EQ(turn->screen.board.cards[second].value, otherHalf);
            EXPECT_TRUE(
                sameColour(turn->screen.board.cards[second].background, colours.colourAt(first)));
        }
        onBoard &= static_cast<std::uint16_t>(~((1u << first) | (1u << second)));
        if (onBoard == 0) {
            break;
        }
        const auto removed = carriedOut(first, second, vesk::driver::Outcome::Paired);
        ASSERT_TRUE(removed);
        EXPECT_GE(since(turn->pick.clickedAt, removed->at), kRemovalDelay - kEarlyTolerance)
            << "the pair left the board before its second was up";
        for (int pos = 0; pos < kCards; ++pos) {
            if ((onBoard & (1u << pos)) != 0) {
                EXPECT_EQ(removed->screen.look(pos), Look::Back) << removed->screen.describe();
            }
        }
    }

    const auto box = x_->waitForMessageBox(*vesk_, window_, 5s);
    ASSERT_TRUE(box) << "no message box after the fifth pair";
    EXPECT_EQ(box->title, kTitle);
    const auto cleared = waitForScreen(
        [](const Screen& s) {
            for (int pos = 0; pos < kCards; ++pos) {
                if (s.look(pos) != Look::Gone) {
                    return false;
                }
            }
            return true;
        },
        3s);
    EXPECT_TRUE(cleared) << "cards are left behind the box: " << grabScreen().describe();
    EXPECT_TRUE(vesk_->running()) << "the program ended before the box was dismissed";

    x_->focus(box->window);
    x_->tapKey("Return");
    const auto status = vesk_->wait(5s);
    ASSERT_TRUE(status) << "the program did not end after the box was dismissed";
    EXPECT_TRUE(status->exitedWith(0)) << status->describe();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1) {
        veskPath = argv[1];
    }
    // The program under test must open windows on the X server, whatever the caller's setting.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // QImage reads the reference pictures; it needs the application object, not a display.
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
