// The start screen of the real program, pixel for pixel as the README's picture
// (docs/screenshot.png, written by tools/screenshot) shows it: a change of the look, wanted or
// not, shows here first. Run on an X server of its own (vesk_with_xvfb), as when the picture was
// taken: where other tests leave the X focus on the place the window appears, the active window
// draws its button otherwise.
//
// Usage: vesk_start_screen_tests [gtest options] <path to vesk> <reference PNG>

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <chrono>
#include <string>
#include <vector>

#include "game_start.h"
#include "qimage_pixels.h"
#include "xdriver.h"

namespace {

using namespace std::chrono_literals;

std::string veskPath;
std::string referencePath;

TEST(StartScreen, IsPixelIdenticalToTheDocumentedOne) {
    const QImage reference(QString::fromStdString(referencePath));
    ASSERT_FALSE(reference.isNull()) << "cannot read " << referencePath;
    const vesk::xdriver::Image want = vesk::xdriver::toImage(reference);

    vesk::xdriver::Display x;
    vesk::driver::StartedGame game = vesk::driver::startGame(x, veskPath);
    const vesk::xdriver::Image got = vesk::driver::settledGrab(x, game.window.window);
    x.sendDeleteWindow(game.window.window);
    game.process.wait(5s);

    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    std::vector<int> differing;
    for (int y = 0; y < got.height; ++y) {
        for (int x = 0; x < got.width; ++x) {
            if (!(got.at(x, y) == want.at(x, y))) {
                differing.push_back(y);
                break;
            }
        }
    }
    EXPECT_TRUE(differing.empty())
        << differing.size() << " rows differ from " << referencePath << ", the first "
        << differing.front()
        << " (tools/screenshot writes the picture again after a wanted change of the look)";
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: vesk_start_screen_tests [gtest options] <vesk> <reference PNG>\n");
        return 2;
    }
    veskPath = argv[1];
    referencePath = argv[2];
    return RUN_ALL_TESTS();
}
