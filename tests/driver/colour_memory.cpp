/*
 * Stores each seen card's colour as a packed 0xRRGGBB int in a player::Memory, so
 * player::nextPicks can choose moves by colour. Unseen slots hold -1, and pairs match by
 * sameColour rather than exact equality.
 */
#include "colour_memory.h"

#include "screen_board.h"

namespace vesk::screen {

namespace {

int keyOf(xdriver::Rgb c) {
    return (c.r << 16) | (c.g << 8) | c.b;
}

xdriver::Rgb colourOf(int key) {
    return {static_cast<std::uint8_t>(key >> 16), static_cast<std::uint8_t>(key >> 8),
            static_cast<std::uint8_t>(key)};
}

// Negative keys mean unseen, so an unseen card never pairs.
bool sameColourKeys(int a, int b) {
    return a >= 0 && b >= 0 && sameColour(colourOf(a), colourOf(b));
}

}  // namespace

ColourMemory::ColourMemory() {
    keys_.fill(-1);
}

void ColourMemory::see(int pos, xdriver::Rgb colour) {
    keys_[static_cast<std::size_t>(pos)] = keyOf(colour);
}

xdriver::Rgb ColourMemory::colourAt(int pos) const {
    return colourOf(keys_[static_cast<std::size_t>(pos)]);
}

bool ColourMemory::samePair(int a, int b) const {
    return sameColourKeys(keys_[static_cast<std::size_t>(a)], keys_[static_cast<std::size_t>(b)]);
}

player::Picks ColourMemory::next(std::uint16_t available, int open) const {
    return player::nextPicks(keys_, available, open, sameColourKeys);
}

}  // namespace vesk::screen
