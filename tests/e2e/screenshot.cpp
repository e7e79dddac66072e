// vesk_screenshot <program> <output.png>: starts the game on $DISPLAY through the driver, waits
// for its dealt board and for the picture to settle, writes the client area as a PNG, then closes
// the window through the close box. Exit status 0 once the PNG is written (tools/screenshot).

#include <QImage>
#include <QString>

#include <chrono>
#include <cstdio>
#include <exception>

#include "game_start.h"
#include "qimage_pixels.h"
#include "xdriver.h"

using namespace std::chrono_literals;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vesk_screenshot <program> <output.png>\n");
        return 2;
    }
    try {
        vesk::xdriver::Display x;
        vesk::driver::StartedGame game = vesk::driver::startGame(x, argv[1]);
        const QImage png =
            vesk::xdriver::toQImage(vesk::driver::settledGrab(x, game.window.window));
        if (!png.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
            std::fprintf(stderr, "vesk_screenshot: cannot write %s\n", argv[2]);
            return 1;
        }
        x.sendDeleteWindow(game.window.window);
        if (!game.process.wait(5s)) {
            std::fprintf(stderr, "vesk_screenshot: the program ignored the close box; killed\n");
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vesk_screenshot: %s\n", e.what());
        return 1;
    }
}
