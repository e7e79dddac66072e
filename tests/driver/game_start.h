// Starting the game: the one way the end-to-end tests, the storm and the benchmark bring the real
// program up, ready to be played.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "process.h"
#include "xdriver.h"

namespace vesk::driver {

struct GameStart {
    // NAME=value entries added to the inherited environment (process::StartOptions).
    std::vector<std::string> environment;
    // Where the program's output goes: empty inherits it, "/dev/null" drops it.
    std::string log;
    // The screen scale the program runs at (QT_SCALE_FACTOR in `environment`): its cards are that
    // many times larger.
    int scale = 1;
    // Generous: they only run out when something is wrong, on a sanitizer build as well.
    process::Millis mapTimeout{20000};
    process::Millis dealTimeout{10000};
};

struct StartedGame {
    process::Process process;
    xdriver::TopLevel window;
    xdriver::Image back;  // a card's back as the screen shows it, at the game's scale
};

// Starts the game and waits until its main window, titled "Vesk", is mapped and shows the ten
// dealt cards: ten places showing one and the same picture, not of one plain colour (until its
// first frame the window shows no picture at all). Throws process::ProgramEnded if the program
// ends on the way, std::runtime_error if the window or the deal does not come in time.
StartedGame startGame(xdriver::Display& x, const std::string& program, const GameStart& how = {});

}  // namespace vesk::driver
