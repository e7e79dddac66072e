// End-to-end tests of the real program. vesk runs under an X server (Xvfb, started by with-xvfb)
// and is driven only as a user and a window manager would drive it: XTest clicks and keys, input
// focus, the close box. It is judged only by what the screen shows, which windows appear, and how
// the process ends.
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
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "layout.h"
#include "qimage_pixels.h"
#include "xdriver.h"

namespace {

using namespace std::chrono_literals;
using namespace vesk::layout;
using vesk::xdriver::Clock;
using vesk::xdriver::Display;
using vesk::xdriver::Image;
using vesk::xdriver::Millis;
using vesk::xdriver::Process;
using vesk::xdriver::Rgb;
using vesk::xdriver::Size;
using vesk::xdriver::toImage;
using vesk::xdriver::TopLevel;
using vesk::xdriver::WindowId;

std::string veskPath;

// --- What the window should look like -----------------------------------------------------------

constexpr Rgb kPink{255, 192, 192};
constexpr Rgb kLightBlue{192, 192, 255};
constexpr Rgb kLightGreen{192, 255, 192};

// The delays of a closed turn, and how early a delayed change may be seen (timer and clock
// granularity) before it counts as premature.
constexpr Millis kMissDelay = 500ms;
constexpr Millis kRemovalDelay = 1000ms;
constexpr Millis kEarlyTolerance = 20ms;

Image crop(const Image& image, const Rect& r) {
    Image part;
    part.width = r.w;
    part.height = r.h;
    for (int y = r.y; y < r.y + r.h; ++y) {
        for (int x = r.x; x < r.x + r.w; ++x) {
            part.pixels.push_back(image.at(x, y));
        }
    }
    return part;
}

// Mean absolute difference per channel, 0..255.
double meanDifference(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) {
        return 255.0;
    }
    double sum = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        sum += std::abs(a.pixels[i].r - b.pixels[i].r) + std::abs(a.pixels[i].g - b.pixels[i].g) +
               std::abs(a.pixels[i].b - b.pixels[i].b);
    }
    return sum / (3.0 * static_cast<double>(a.pixels.size()));
}

double fractionOf(const Image& image, const std::function<bool(Rgb)>& property) {
    int count = 0;
    for (Rgb p : image.pixels) {
        count += property(p) ? 1 : 0;
    }
    return static_cast<double>(count) / static_cast<double>(image.pixels.size());
}

bool near(Rgb a, Rgb b, int tolerance) {
    return vesk::xdriver::channelDistance(a, b) <= tolerance;
}

bool isDark(Rgb p) {
    return p.r < 90 && p.g < 90 && p.b < 90;
}

// The colour of a face's plain background: the per-channel median of a ring three pixels inside
// the edge, where the characters never reach.
Rgb backgroundOf(const Image& card) {
    std::vector<int> r, g, b;
    auto take = [&](int x, int y) {
        const Rgb p = card.at(x, y);
        r.push_back(p.r);
        g.push_back(p.g);
        b.push_back(p.b);
    };
    const int inset = 3;
    for (int x = inset; x < card.width - inset; ++x) {
        take(x, inset);
        take(x, card.height - 1 - inset);
    }
    for (int y = inset + 1; y < card.height - 1 - inset; ++y) {
        take(inset, y);
        take(card.width - 1 - inset, y);
    }
    auto median = [](std::vector<int>& v) {
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return static_cast<std::uint8_t>(v[v.size() / 2]);
    };
    return Rgb{median(r), median(g), median(b)};
}

// A face as the player sees it: most of the card one plain colour, with dark characters on it.
bool looksLikePlainFace(const Image& card) {
    const Rgb background = backgroundOf(card);
    return fractionOf(card, [&](Rgb p) { return near(p, background, 24); }) > 0.5 &&
           fractionOf(card, isDark) > 0.03;
}

// --- The pictures the program shows, scaled as it scales them ----------------------------------

Image picture(const QString& name, int width, int height) {
    const QImage loaded(":/vesk/" + name);
    if (loaded.isNull()) {
        ADD_FAILURE() << "cannot load the picture " << name.toStdString();
        return {};
    }
    return toImage(loaded.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

struct Pictures {
    Image back;
    std::array<Image, kCards> faces;     // at card size
    std::array<Image, kCards> revealed;  // at the size of a reveal half
};

const Pictures& pictures() {
    static const Pictures loaded = [] {
        Pictures p;
        p.back = picture("back.bmp", kCardWidth, kCardHeight);
        for (int v = 0; v < kCards; ++v) {
            const QString name = QString("face%1.jpg").arg(v);
            p.faces[v] = picture(name, kCardWidth, kCardHeight);
            p.revealed[v] = picture(name, kRevealUp.w, kRevealUp.h);
        }
        return p;
    }();
    return loaded;
}

// Differences below this are the same picture (rendering and rounding); the closest two faces,
// same colour and different characters, are far above it.
constexpr double kSamePicture = 6.0;

// Which face picture `image` shows, if any.
std::optional<int> faceShown(const Image& image, const std::array<Image, kCards>& faces) {
    for (int v = 0; v < kCards; ++v) {
        if (meanDifference(image, faces[v]) < kSamePicture) {
            return v;
        }
    }
    return std::nullopt;
}

// --- One card on the screen ---------------------------------------------------------------------

enum class Look { Back, Face, Gone, Other };

const char* name(Look look) {
    switch (look) {
        case Look::Back:
            return "back";
        case Look::Face:
            return "face";
        case Look::Gone:
            return "gone";
        case Look::Other:
            break;
    }
    return "other";
}

struct Card {
    Look look = Look::Other;
    int value = -1;    // the face picture recognised, when face up
    Rgb background{};  // the face's background colour, when face up
};

Card readCard(const Image& screen, int pos) {
    const Image area = crop(screen, kCardRects[pos]);
    Card card;
    if (meanDifference(area, pictures().back) < kSamePicture) {
        card.look = Look::Back;
    } else if (fractionOf(area, [](Rgb p) { return near(p, kPink, 2); }) == 1.0) {
        card.look = Look::Gone;
    } else if (const auto value = faceShown(area, pictures().faces)) {
        card.look = Look::Face;
        card.value = *value;
        card.background = backgroundOf(area);
    }
    return card;
}

struct Screen {
    Image image;
    std::array<Card, kCards> cards;
    Clock::time_point at;

    Look look(int pos) const { return cards[pos].look; }
    std::string describe() const {
        std::string text;
        for (int pos = 0; pos < kCards; ++pos) {
            text += std::to_string(pos) + ":" + name(cards[pos].look);
            if (cards[pos].look == Look::Face) {
                text += "(" + std::to_string(cards[pos].value) + ")";
            }
            text += pos + 1 < kCards ? " " : "";
        }
        return text;
    }
};

// Whether anything covers the window's pink where only the reveal can be.
bool revealShowing(const Screen& s) {
    return !near(s.image.at(kRevealUp.x + 4, kRevealUp.y + 4), kPink, 0) ||
           !near(s.image.at(kRevealDown.x + 4, kRevealDown.y + 4), kPink, 0);
}

// The found pair shown large, as the face value of its upper half (the word's first two
// characters, face v + 5, above its last two, face v); nullopt while the reveal is hidden.
std::optional<int> revealedPair(const Screen& s) {
    if (!revealShowing(s)) {
        return std::nullopt;
    }
    const auto upper = faceShown(crop(s.image, kRevealUp), pictures().revealed);
    if (!upper || *upper < 5) {
        return std::nullopt;
    }
    const auto lower = faceShown(crop(s.image, kRevealDown), pictures().revealed);
    return lower == *upper - 5 ? upper : std::nullopt;
}

// --- The fixture: one program under test per test ----------------------------------------------

class VeskE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(veskPath.empty()) << "usage: vesk_e2e_tests <path to vesk>";
        x_ = std::make_unique<Display>();
        vesk_.emplace(Process::start(veskPath));
        const auto main = x_->waitForMainWindow(vesk_->pid(), "Vesk", 15s);
        ASSERT_TRUE(main) << "no window titled Vesk was mapped by the program";
        window_ = main->window;
        // What a window manager does with a newly mapped window: give it the keyboard.
        x_->focus(window_);
        // Mapped is not yet painted: wait for the dealt board.
        const auto dealt = waitForScreen(
            [](const Screen& s) {
                for (int pos = 0; pos < kCards; ++pos) {
                    if (s.look(pos) != Look::Back) {
                        return false;
                    }
                }
                return true;
            },
            5s);
        ASSERT_TRUE(dealt) << "the ten card backs never appeared: " << grabScreen().describe();
    }

    Screen grabScreen() {
        Screen s;
        s.image = x_->grab(window_, 0, 0, kClientWidth, kClientHeight);
        s.at = Clock::now();
        for (int pos = 0; pos < kCards; ++pos) {
            s.cards[pos] = readCard(s.image, pos);
        }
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

    // Clicks the middle of card `pos`. Two presses on one spot in quick succession would make a
    // double click, which a player does not mean as two picks: such a click waits a little.
    Clock::time_point clickCard(int pos) {
        if (pos == lastClicked_ && Clock::now() - lastClickAt_ < 600ms) {
            std::this_thread::sleep_until(lastClickAt_ + 600ms);
        }
        const Rect& r = kCardRects[pos];
        const auto at = Clock::now();
        x_->click(window_, r.x + r.w / 2, r.y + r.h / 2);
        lastClicked_ = pos;
        lastClickAt_ = at;
        return at;
    }

    // Clicks card `pos` and waits until it shows a face.
    Screen turnUp(int pos) {
        clickCard(pos);
        const auto s =
            waitForScreen([pos](const Screen& s) { return s.look(pos) == Look::Face; }, 3s);
        if (!s) {
            ADD_FAILURE() << "card " << pos
                          << " was clicked and showed no face: " << grabScreen().describe();
            return grabScreen();
        }
        return *s;
    }

    // The second pick of a turn, and what it showed: both faces up for a miss, or the pair shown
    // large over the board (which hides the cards below the reveal) for a find.
    struct ClosedTurn {
        Clock::time_point clickedAt;
        Screen screen;
        std::optional<int> pair;  // the upper half's face value, when a pair was found
    };
    std::optional<ClosedTurn> closeTurn(int first, int second) {
        const auto clickedAt = clickCard(second);
        const auto s = waitForScreen(
            [&](const Screen& s) {
                return revealedPair(s) ||
                       (s.look(first) == Look::Face && s.look(second) == Look::Face);
            },
            3s);
        if (!s) {
            ADD_FAILURE() << "card " << second << " was picked second and neither showed its face "
                          << "nor a found pair: " << grabScreen().describe();
            return std::nullopt;
        }
        return ClosedTurn{clickedAt, *s, revealedPair(*s)};
    }

    // Waits for a found pair to leave the board with the reveal; the screen then.
    std::optional<Screen> waitForRemoval(int first, int second) {
        const auto s = waitForScreen(
            [&](const Screen& s) {
                return s.look(first) == Look::Gone && s.look(second) == Look::Gone &&
                       !revealShowing(s);
            },
            4s);
        if (!s) {
            ADD_FAILURE() << "the found pair " << first << "/" << second
                          << " did not leave the board: " << grabScreen().describe();
        }
        return s;
    }

    std::unique_ptr<Display> x_;
    std::optional<Process> vesk_;
    WindowId window_ = 0;
    int lastClicked_ = -1;
    Clock::time_point lastClickAt_;
};

Millis since(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration_cast<Millis>(end - start);
}

bool hasRedText(const Image& area) {
    return fractionOf(area, [](Rgb p) { return p.r > 200 && p.g < 80 && p.b < 80; }) > 0.005;
}

bool hasOrangeText(const Image& area) {
    return fractionOf(area, [](Rgb p) { return p.r > 220 && p.g > 90 && p.g < 170 && p.b < 80; }) >
           0.005;
}

bool hasBlueText(const Image& area) {
    return fractionOf(area, [](Rgb p) { return p.b > 200 && p.r < 80 && p.g < 80; }) > 0.005;
}

// --- The window and its layout ------------------------------------------------------------------

TEST_F(VeskE2E, WindowIsTitledVeskWithAFixedClientAreaAndAcceptsTheCloseBox) {
    const auto g = x_->geometry(window_);
    EXPECT_EQ(g.width, kClientWidth);
    EXPECT_EQ(g.height, kClientHeight);
    EXPECT_EQ(x_->title(window_), "Vesk");

    const auto limits = x_->sizeLimits(window_);
    ASSERT_TRUE(limits) << "no minimum and maximum size hints: the window could be resized";
    EXPECT_EQ(limits->first, (Size{kClientWidth, kClientHeight}));
    EXPECT_EQ(limits->second, (Size{kClientWidth, kClientHeight}));

    EXPECT_TRUE(x_->acceptsDeleteWindow(window_));
    EXPECT_TRUE(x_->messageBoxes(vesk_->pid(), window_).empty());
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
        {"window, bottom right", 577, 438, kPink, 0},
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
    const Image retire = crop(s.image, kRetire);
    EXPECT_GT(fractionOf(retire, yellowish), 0.6) << "cmdRetire is not yellow";
    EXPECT_FALSE(yellowish(s.image.at(kRetire.x - 1, kRetire.y + kRetire.h / 2)));
    EXPECT_FALSE(yellowish(s.image.at(kRetire.x + kRetire.w, kRetire.y + kRetire.h / 2)));

    const Image label2 = crop(s.image, kLabel2);
    EXPECT_GT(fractionOf(label2, [](Rgb p) { return near(p, kPink, 0); }), 0.5)
        << "Label2 does not stand on the window's pink";
    EXPECT_TRUE(hasBlueText(label2)) << "Label2 shows no blue instruction";
    EXPECT_FALSE(hasRedText(crop(s.image, kLabel1))) << "the counter shows a count before a turn";
    EXPECT_FALSE(hasOrangeText(crop(s.image, kLabel3))) << "Label3 comments before a turn";

    for (int pos = 0; pos < kCards; ++pos) {
        const Image area = crop(s.image, kCardRects[pos]);
        EXPECT_LT(meanDifference(area, pictures().back), kSamePicture)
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
            const Screen oneUp = turnUp(first);
            EXPECT_TRUE(looksLikePlainFace(crop(oneUp.image, kCardRects[first])))
                << "card " << first << " is up but is no plain-coloured face with characters";
            for (int other = first + 1; other < kCards; ++other) {
                EXPECT_EQ(oneUp.look(other), Look::Back) << oneUp.describe();
            }
            const auto turn = closeTurn(first, second);
            if (!turn) {
                return std::nullopt;
            }
            if (!turn->pair) {
                return Miss{first, second, turn->clickedAt, turn->screen};
            }
            if (!waitForRemoval(first, second)) {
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
    EXPECT_TRUE(looksLikePlainFace(crop(up, kCardRects[miss->second])));
    EXPECT_FALSE(near(miss->bothUp.cards[miss->first].background,
                      miss->bothUp.cards[miss->second].background, 20))
        << "two cards that are no pair share a background colour";
    EXPECT_TRUE(hasRedText(crop(up, kLabel1))) << "the counter shows no count after a turn";
    EXPECT_TRUE(hasOrangeText(crop(up, kLabel3))) << "Label3 has no comment after a turn";
    EXPECT_TRUE(near(up.at(kRevealUp.x + 4, kRevealUp.y + 4), kPink, 0))
        << "a miss shows the reveal";

    const auto back = waitForScreen(
        [&](const Screen& s) {
            return s.look(miss->first) == Look::Back && s.look(miss->second) == Look::Back;
        },
        3s);
    ASSERT_TRUE(back) << "the missed cards never turned back: " << grabScreen().describe();
    const Millis delay = since(miss->secondClickedAt, back->at);
    EXPECT_GE(delay, kMissDelay - kEarlyTolerance) << "the miss turned back too early";
    EXPECT_LE(delay, kMissDelay + 1500ms) << "the miss turned back far too late";
    EXPECT_TRUE(hasRedText(crop(back->image, kLabel1))) << "the count went away";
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
    clickCard(third);
    const auto settled = waitForScreen(
        [&](const Screen& s) {
            return s.look(miss->first) == Look::Back && s.look(miss->second) == Look::Back &&
                   s.look(third) == Look::Face;
        },
        3s);
    ASSERT_TRUE(settled) << grabScreen().describe();
    EXPECT_LT(since(miss->secondClickedAt, settled->at), kMissDelay - kEarlyTolerance)
        << "the miss was left to its timer instead of turning back with the next pick";
}

// --- Ending the program -------------------------------------------------------------------------

// The first key pressed on the fresh window: the retire button has the focus, so either key
// presses it.
class RetireKeyE2E : public VeskE2E, public ::testing::WithParamInterface<const char*> {};

TEST_P(RetireKeyE2E, OpensTheRetireBoxAndReturnThereEndsWithStatusZero) {
    x_->tapKey(GetParam());
    const auto box = x_->waitForMessageBox(vesk_->pid(), window_, 5s);
    ASSERT_TRUE(box) << "no message box appeared";
    EXPECT_EQ(box->title, "Vesk");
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
    std::array<std::optional<Rgb>, kCards> colour;
    std::array<int, kCards> value{};
    std::set<int> onBoard;
    for (int pos = 0; pos < kCards; ++pos) {
        onBoard.insert(pos);
    }
    auto sameColour = [](Rgb a, Rgb b) { return near(a, b, 20); };
    // A card on the board whose colour is known to match that of `pos`.
    auto knownPartner = [&](int pos) -> std::optional<int> {
        for (int other : onBoard) {
            if (other != pos && colour[other] && sameColour(*colour[other], *colour[pos])) {
                return other;
            }
        }
        return std::nullopt;
    };
    auto firstUnknown = [&](int except) -> int {
        for (int pos : onBoard) {
            if (!colour[pos] && pos != except) {
                return pos;
            }
        }
        return -1;
    };
    auto look = [&](int pos) {
        const Screen s = turnUp(pos);
        colour[pos] = s.cards[pos].background;
        value[pos] = s.cards[pos].value;
        return s.look(pos) == Look::Face;
    };

    int turns = 0;
    while (!onBoard.empty()) {
        ASSERT_LT(turns, 10) << "a player who remembers every card needs at most ten turns";
        ++turns;
        // A pair already seen goes first; otherwise a card never seen, then its partner if that
        // is known, else another card never seen.
        int first = -1;
        for (int pos : onBoard) {
            if (colour[pos] && knownPartner(pos)) {
                first = pos;
                break;
            }
        }
        if (first < 0) {
            first = firstUnknown(-1);
        }
        ASSERT_GE(first, 0);
        ASSERT_TRUE(look(first));
        const auto partner = knownPartner(first);
        const int second = partner ? *partner : firstUnknown(first);
        ASSERT_GE(second, 0) << "a card is up and no other card is left to pick";
        const auto turn = closeTurn(first, second);
        ASSERT_TRUE(turn);

        if (!turn->pair) {
            // Both faces are up: the colours tell this is no pair, and so must the faces.
            colour[second] = turn->screen.cards[second].background;
            value[second] = turn->screen.cards[second].value;
            EXPECT_FALSE(sameColour(*colour[first], *colour[second]))
                << "cards " << first << " and " << second << " share a colour and were no pair";
            EXPECT_NE(std::abs(value[first] - value[second]), 5)
                << "the faces " << value[first] << " and " << value[second]
                << " belong together and were not found";
            const auto back = waitForScreen(
                [&](const Screen& s) {
                    return s.look(first) == Look::Back && s.look(second) == Look::Back;
                },
                3s);
            ASSERT_TRUE(back) << "a miss did not turn back: " << grabScreen().describe();
            EXPECT_GE(since(turn->clickedAt, back->at), kMissDelay - kEarlyTolerance);
            continue;
        }

        // A pair: its word shows large, first half above, until both cards leave the board. The
        // reveal may hide the second card; its face is the other half of the word.
        const int upper = *turn->pair;
        EXPECT_TRUE(value[first] == upper || value[first] == upper - 5)
            << "card " << first << " shows face " << value[first] << " and the pair shown is "
            << upper - 5 << "/" << upper;
        const int otherHalf = value[first] == upper ? upper - 5 : upper;
        if (partner) {
            EXPECT_EQ(value[second], otherHalf)
                << "card " << second << " was seen earlier with another face";
        }
        if (turn->screen.look(second) == Look::Face) {  // not under the reveal
            EXPECT_EQ(turn->screen.cards[second].value, otherHalf);
            EXPECT_TRUE(sameColour(turn->screen.cards[second].background, *colour[first]));
        }
        onBoard.erase(first);
        onBoard.erase(second);
        if (onBoard.empty()) {
            break;
        }
        const auto removed = waitForRemoval(first, second);
        ASSERT_TRUE(removed);
        EXPECT_GE(since(turn->clickedAt, removed->at), kRemovalDelay - kEarlyTolerance)
            << "the pair left the board before its second was up";
        for (int pos : onBoard) {
            EXPECT_EQ(removed->look(pos), Look::Back) << removed->describe();
        }
    }

    const auto box = x_->waitForMessageBox(vesk_->pid(), window_, 5s);
    ASSERT_TRUE(box) << "no message box after the fifth pair";
    EXPECT_EQ(box->title, "Vesk");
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
