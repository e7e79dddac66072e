// Reads the board off a grab of the game window: what each card place shows and whether the
// found pair is shown large, by comparing with the game's own pictures scaled as the program
// scales them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "layout.h"
#include "xdriver.h"

namespace vesk::storm {

using namespace vesk::layout;  // the window's places, by their plain names

enum class Look {
    Back,    // the card lies face down
    Face,    // face up; `value` says which face
    Gone,    // only the window's pink: the card was removed
    Hidden,  // wholly under the reveal
    Other,   // none of these: a fault
};

const char* lookName(Look look);

struct CardView {
    Look look = Look::Other;
    int value = -1;
};

struct BoardView {
    std::array<CardView, kCards> cards;
    bool revealShown = false;       // something covers the pink where only the reveal can be
    std::optional<int> revealPair;  // the upper half's face value (5 to 9) when it shows a word

    int facesUp() const;
    std::uint16_t goneMask() const;  // of the cards seen removed
    std::string describe() const;
};

class BoardReader {
  public:
    // Loads and scales the pictures; needs a QCoreApplication.
    BoardReader();

    BoardView read(const xdriver::Image& client) const;
    // Every card place shows the window's pink (the board is cleared).
    bool allGone(const xdriver::Image& client) const;

  private:
    CardView readCard(const xdriver::Image& client, int pos, bool revealShown) const;
    std::optional<int> readRevealHalf(const xdriver::Image& client, const Rect& half) const;

    xdriver::Image back_;
    std::array<xdriver::Image, kCards> faces_;     // at card size
    std::array<xdriver::Image, kCards> revealed_;  // at the size of a reveal half
};

// Mean absolute difference per channel (0 to 255) between `picture` and the part of `screen` at
// (x, y) of the picture's size, leaving out the screen pixels inside `skip`; -1 if none is left.
double meanDifference(const xdriver::Image& screen, int x, int y, const xdriver::Image& picture,
                      const Rect* skip = nullptr);

}  // namespace vesk::storm
