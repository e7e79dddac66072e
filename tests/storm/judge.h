// The storm's judge: what every board the game shows must satisfy whenever it is looked at, and
// what it must keep to against the boards seen before in the same game (each place keeps its face,
// removed cards stay removed and go in pairs); and, with no input, how long a face or a found pair
// may stay. It knows no X and no input: it is given boards read off the screen and throws
// GameFailure on one the game must never show.
#pragma once

#include <cstdint>
#include <string>

#include "model.h"
#include "storm.h"

namespace vesk::storm {

class Judge {
  public:
    Judge() { known_.fill(-1); }

    // Checks `v` on its own and against the boards taken before, then takes in its faces and
    // removed cards.
    void take(const BoardView& v);

    // The face seen at each place, -1 while unseen.
    const Knowledge& known() const { return known_; }
    // Every card ever seen removed.
    std::uint16_t everGone() const { return everGone_; }

  private:
    void checkInvariants(const BoardView& v) const;
    void learnFrom(const BoardView& v);

    Knowledge known_;
    std::uint16_t everGone_ = 0;
};

// While no input comes, a board with more than the open pick face up, or with the found pair
// shown large, must settle within the game's delay, with room to spare.
class DelayWatch {
  public:
    // Takes in `v`, first on the screen at `shownAt`, looked at `now`. True if it is at rest (no
    // reveal, at most one face up). Throws GameFailure if what waits has waited longer than its
    // delay allows since it was first seen.
    bool atRest(const BoardView& v, Clock::time_point shownAt, Clock::time_point now);

  private:
    std::string waiting_;  // what is seen waiting, "" when nothing
    Clock::time_point since_;
};

}  // namespace vesk::storm
