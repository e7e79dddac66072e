// vesk_snapshot <program> <output.png>: starts the program on $DISPLAY, waits for its window
// "Vesk" and for the picture to settle, writes the client area as a PNG, then closes the window
// through the close box. Exit status 0 once the PNG is written.

#include <QImage>
#include <QString>

#include <chrono>
#include <cstdio>
#include <exception>
#include <thread>

#include "xdriver.h"

using namespace std::chrono_literals;
namespace xd = vesk::xdriver;

namespace {

// The client area once three grabs in a row, 100 ms apart, agree and show more than one colour:
// the first paint is done. (A window not painted yet shows one colour, and on a busy machine it
// can stay so for longer than three grabs.)
xd::Image settledGrab(xd::Display& x, xd::WindowId window) {
    const auto deadline = xd::Clock::now() + 10s;
    const auto blank = [](const xd::Image& image) {
        return image.empty() || image.uniform(image.at(0, 0));
    };
    xd::Image last = x.grab(window);
    int agreeing = 0;
    while ((agreeing < 2 || blank(last)) && xd::Clock::now() < deadline) {
        std::this_thread::sleep_for(100ms);
        xd::Image next = x.grab(window);
        agreeing = next.pixels == last.pixels ? agreeing + 1 : 0;
        last = std::move(next);
    }
    return last;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vesk_snapshot <program> <output.png>\n");
        return 2;
    }
    try {
        xd::Display x;
        vesk::process::Process program = vesk::process::Process::start(argv[1]);
        const auto main = x.waitForMainWindow(program, "Vesk", 15s);
        if (!main) {
            std::fprintf(stderr, "vesk_snapshot: no window titled Vesk appeared\n");
            return 1;
        }
        const xd::Image grabbed = settledGrab(x, main->window);

        QImage png(grabbed.width, grabbed.height, QImage::Format_RGB32);
        for (int y = 0; y < grabbed.height; ++y) {
            for (int x = 0; x < grabbed.width; ++x) {
                const xd::Rgb p = grabbed.at(x, y);
                png.setPixel(x, y, qRgb(p.r, p.g, p.b));
            }
        }
        if (!png.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
            std::fprintf(stderr, "vesk_snapshot: cannot write %s\n", argv[2]);
            return 1;
        }

        x.sendDeleteWindow(main->window);
        if (!program.wait(5s)) {
            std::fprintf(stderr, "vesk_snapshot: the program ignored the close box; killed\n");
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vesk_snapshot: %s\n", e.what());
        return 1;
    }
}
