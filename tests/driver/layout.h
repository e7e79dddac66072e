// Where the game window's elements are, in client-area pixels, how face values pair up, and how
// long a closed turn waits: what the end-to-end tests, the storm and the benchmark need to aim
// their clicks, to read the board back from the screen and to time what it shows. Written down
// here on its own, not taken from the window's code, so that a window that strays from it fails
// the tests.
#pragma once

#include <array>
#include <chrono>

namespace vesk::layout {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;

    constexpr bool contains(int px, int py) const {
        return px >= x && px < x + w && py >= y && py < y + h;
    }
    constexpr int right() const { return x + w; }   // one past the last column
    constexpr int bottom() const { return y + h; }  // one past the last row
    constexpr int centreX() const { return x + w / 2; }
    constexpr int centreY() const { return y + h / 2; }
    // The same place on a screen scaled by a whole `factor` (QT_SCALE_FACTOR).
    constexpr Rect scaled(int factor) const {
        return {x * factor, y * factor, w * factor, h * factor};
    }
};

inline constexpr int kClientWidth = 582;
inline constexpr int kClientHeight = 443;
inline constexpr int kCards = 10;
inline constexpr int kCardWidth = 67;
inline constexpr int kCardHeight = 73;

inline constexpr std::array<Rect, kCards> kCardRects{{{120, 72, 67, 73},
                                                      {216, 32, 67, 73},
                                                      {304, 32, 67, 73},
                                                      {392, 80, 67, 73},
                                                      {440, 168, 67, 73},
                                                      {72, 160, 67, 73},
                                                      {120, 256, 67, 73},
                                                      {200, 312, 67, 73},
                                                      {296, 312, 67, 73},
                                                      {384, 264, 67, 73}}};

// The found pair shown large: the word's first half above, its second half below. Together they
// cover cards 1, 2, 7 and 8, the leftmost column of card 9, Label1 and parts of Label2 and Label3.
inline constexpr Rect kRevealUp{200, 24, 185, 193};
inline constexpr Rect kRevealDown{200, 216, 185, 193};
inline constexpr Rect kReveal{200, 24, 185, 386};

inline constexpr Rect kLabel1{232, 208, 121, 41};
inline constexpr Rect kLabel2{176, 168, 225, 17};
inline constexpr Rect kLabel3{104, 400, 297, 25};
inline constexpr Rect kRetire{424, 376, 97, 41};

// Face values v and v + 5 are the two halves of one word and share a background colour.
constexpr int partnerOf(int value) {
    return value >= 5 ? value - 5 : value + 5;
}
constexpr int colourOf(int value) {
    return value % 5;
}

// A miss turns back (tmrReverse) and a found pair leaves the board (tmrErase) this long after the
// turn's second pick.
inline constexpr std::chrono::milliseconds kFlipBackDelay{500};
inline constexpr std::chrono::milliseconds kRemovalDelay{1000};

}  // namespace vesk::layout
