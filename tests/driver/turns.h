// Playing turns on the real game as a player does: a card clicked in its middle, its face awaited,
// and a closed turn awaited until it is carried out (the miss turned back, the pair removed). It
// watches the card places alone, one grab each, so that what it times is the game's and not the
// reading's: the end-to-end tests judge the game by it, the benchmark measures its response and
// its delays by it. A player choosing the cards (player.h, colour_memory.h) plays through it.
#pragma once

#include <chrono>

#include "screen_watch.h"
#include "xdriver.h"

namespace vesk::driver {

using xdriver::Clock;
using xdriver::Millis;

struct TurnOptions {
    std::chrono::microseconds poll{5000};  // between two reads of the card places
    // A click to its face, and a closed turn to its end. Generous: they only run out when
    // something is wrong.
    Millis faceTimeout{3000};
    Millis settleTimeout{4000};
    // How long the pointer rests on a card before the press, as a player's hand comes to rest.
    Millis pointerRest{0};
    // Where a wait that runs out keeps what it last read (xdriver::Watch::keepLastReadAs).
    std::string keepLastReadAs;
};

// A card picked.
struct Pick {
    int pos = -1;
    // When the press was sent: the program cannot have seen the click earlier.
    Clock::time_point clickedAt;
    // When the card's place stopped showing the back.
    xdriver::Seen shown;
    xdriver::Image place;  // the card's place as then read
    // The face's background colour, which names its pair; when the pick found a pair and the
    // word shown large covers the place, that of the word.
    xdriver::Rgb colour;
};

enum class Outcome {
    Missed,  // both cards show the back again
    Paired,  // both places show the window's plain pink: the pair left the board
};

// A closed turn carried out.
struct Settled {
    Outcome outcome = Outcome::Missed;
    xdriver::Seen at;
    // The time between one read of the places and the next while waiting: how finely `at` is known.
    std::vector<Clock::duration> readGaps;
};

class Turns {
  public:
    // Plays on `window`, the game's main window at screen `scale`, whose card back is `back` (as
    // driver::startGame gives it). With `program`, a wait on a window that has gone says how the
    // program ended.
    Turns(xdriver::Display& x, xdriver::WindowId window, xdriver::Image back, int scale = 1,
          TurnOptions options = {}, process::Process* program = nullptr);

    // Clicks the middle of card `pos` and returns when the press was sent. Two presses on one
    // spot in quick succession would make a double click, which a player does not mean as two
    // picks: a click on the card clicked last waits until that is long past.
    Clock::time_point click(int pos);
    // Clicks card `pos` and waits until its place no longer shows the back: its face, or the
    // word of a pair it found shown large over it. Throws xdriver::WatchTimeout if it never does.
    Pick pick(int pos);
    // After the pick that closed a turn of `first` and `second`: waits until both places show
    // the back or both the window's pink. Throws xdriver::WatchTimeout if neither comes.
    Settled settle(int first, int second);

  private:
    oracle::Rect place(int pos) const;
    xdriver::Watch watch(Millis timeout) const;

    xdriver::Display& x_;
    xdriver::WindowId window_;
    xdriver::Image back_;
    int scale_;
    TurnOptions options_;
    process::Process* program_;
    int lastClicked_ = -1;
    Clock::time_point lastClickAt_;
};

}  // namespace vesk::driver
