// A player with a perfect memory: the next pick from what has been seen, nothing else. The
// end-to-end tests, the storm and the benchmark all play by it; it knows no screen and no clock.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "oracle.h"

namespace vesk::player {

// What has been seen at each place: a face (or any name for what the place showed), -1 while
// unseen.
using Memory = std::array<int, oracle::kCards>;

// Whether two things seen belong together (the two halves of one word).
using Pairs = std::function<bool(int, int)>;

// Face values pair up as the game deals them: v and v + 5.
bool halvesOfOneWord(int a, int b);

struct Picks {
    int first = -1;   // -1: nothing can be picked
    int second = -1;  // -1: pick `first` and look before choosing
};

// The next picks from `seen`, among the places in `available` (one bit per place: on the board
// and reachable now). With a turn open on the face-up place `open`: its partner if seen, else a
// place never seen, else any. Without: a pair seen earlier, else two places never seen, else one
// never seen (look at it first), else any.
Picks nextPicks(const Memory& seen, std::uint16_t available, int open, const Pairs& pairs);

}  // namespace vesk::player
