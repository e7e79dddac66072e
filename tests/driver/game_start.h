// Starting the game: the one way the end-to-end tests, the storm and the benchmark bring the real
// program up, ready to be played.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "child_process.h"
#include "xdriver.h"

namespace vesk::driver {

// Whose main window is the game's: the started program's own; also a child's, when the program
// started is a tracer that runs the game (strace -f); or any process's, under Wine, whose windows
// may belong to a process of its own.
enum class WindowOwner { Program, ProgramOrChild, AnyProcess };

struct GameStart {
    // The arguments the program is started with (not counting argv[0]): the game's own, or, for
    // a program that runs the game (Wine, strace), the game's command line.
    std::vector<std::string> args;
    // NAME=value entries added to the inherited environment (process::StartOptions).
    std::vector<std::string> environment;
    // Where the program's output goes: empty inherits it, "/dev/null" drops it.
    std::string log;
    // The screen scale the program runs at (QT_SCALE_FACTOR in `environment`): its cards are that
    // many times larger.
    int scale = 1;
    WindowOwner owner = WindowOwner::Program;
    // The program only opens the game and ends (a shell opening a shortcut): its end cuts no
    // wait short, and `process` in what startGame returns is the opener's.
    bool opener = false;
    // Generous: they only run out when something is wrong, on a sanitizer build as well.
    process::Millis mapTimeout{20000};
    process::Millis dealTimeout{10000};
};

struct StartedGame {
    process::Process process;
    xdriver::TopLevel window;
    xdriver::Image back;  // a card's back as the screen shows it, at the game's scale
};

// Starts the game and waits until its main window, titled as the game's, transient for no window,
// is mapped and shows the ten dealt cards: ten places showing one and the same picture, not of
// one plain colour (until its first frame the window shows no picture at all). Throws
// process::ProgramEnded if the program ends on the way, std::runtime_error if the window or the
// deal does not come in time.
StartedGame startGame(xdriver::Display& x, const std::string& program, const GameStart& how = {});

// The window's client area once its first paint is done: three grabs in a row, 100 ms apart,
// agree and show more than one colour. (A window not painted yet shows one colour, and on a busy
// machine it can stay so for longer than three grabs.) Gives up after `timeout` with the last.
xdriver::Image settledGrab(xdriver::Display& x, xdriver::WindowId window,
                           process::Millis timeout = process::Millis(10000));

}  // namespace vesk::driver
