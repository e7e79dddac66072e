// What a player remembers of the faces seen on the screen when it goes by their background colour
// alone: the two halves of one word share a colour, and no other two faces do. The end-to-end
// test and the benchmark play by it; it works at any screen scale.
#pragma once

#include <cstdint>

#include "player.h"
#include "xdriver.h"

namespace vesk::screen {

class ColourMemory {
  public:
    ColourMemory();

    // Card `pos` was seen face up with the background colour `colour`.
    void see(int pos, xdriver::Rgb colour);
    bool seen(int pos) const { return keys_[static_cast<std::size_t>(pos)] >= 0; }
    // The colour seen at `pos`; only once seen(pos).
    xdriver::Rgb colourAt(int pos) const;
    // Both seen, and in one colour: the halves of one word.
    bool samePair(int a, int b) const;

    // The perfect-memory player's next picks (player::nextPicks) among `available`, with a turn
    // open on `open` (-1: none).
    player::Picks next(std::uint16_t available, int open) const;

  private:
    player::Memory keys_;  // each colour seen as 0xRRGGBB, -1 while unseen
};

}  // namespace vesk::screen
