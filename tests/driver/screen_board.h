// Reads the board off a grab of the game window: what each card place shows, whether the found
// pair is shown large, and whether the labels show text, by comparing with the game's own pictures
// scaled as the program scales them. One reader for the end-to-end tests, the storm and the
// benchmark.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "oracle.h"
#include "xdriver.h"

namespace vesk::screen {

using namespace vesk::oracle;  // the window's places, by their plain names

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
    xdriver::Rgb background{};  // the face's background colour, when face up
    bool framed = false;        // drawn with the keyboard focus frame over its edge
};

struct BoardView {
    std::array<CardView, kCards> cards;
    bool revealShown = false;       // something covers the pink where only the reveal can be
    std::optional<int> revealPair;  // the upper half's face value (5 to 9) when it shows a word
    bool countShown = false;        // red figures in Label1
    bool instructionShown = false;  // blue text in Label2
    bool commentShown = false;      // orange text in Label3

    Look look(int pos) const { return cards[pos].look; }
    int facesUp() const;
    std::uint16_t goneMask() const;  // of the cards seen removed
    int framedCount() const;
    int framed() const;  // the first card drawn with the focus frame, -1 if none
    std::string describe() const;
};

class BoardReader {
  public:
    // Loads and scales the pictures; needs a QCoreApplication.
    BoardReader();
    // The one reader a test program shares, loaded on first use (needs a QCoreApplication then).
    static const BoardReader& shared();

    BoardView read(const xdriver::Image& client) const;
    // The back as the program shows it, at card size.
    const xdriver::Image& back() const { return back_; }
    // Every card place shows the window's pink (the board is cleared).
    bool allGone(const xdriver::Image& client) const;

  private:
    CardView readCard(const xdriver::Image& client, int pos, bool revealShown) const;
    std::optional<int> readRevealHalf(const xdriver::Image& client, const Rect& half) const;

    xdriver::Image back_;
    std::array<xdriver::Image, kCards> faces_;     // at card size
    std::array<xdriver::Image, kCards> revealed_;  // at the size of a reveal half
};

// Below this mean difference a place shows the picture (scaling and rounding); the two faces of
// one colour, which differ only in their characters, are far above it.
inline constexpr double kSamePicture = 6.0;

// The colour of a face's plain background in `r` of `image`: the per-channel median of a ring
// three pixels inside the edge, where the characters never reach. Works at any screen scale.
xdriver::Rgb faceColour(const xdriver::Image& image, const Rect& r);
// Whether two face colours are one colour: the two halves of one word.
bool sameColour(xdriver::Rgb a, xdriver::Rgb b);
// The fraction of the pixels of `r` that are like `colour` (by channel, within `tolerance`).
double fractionNear(const xdriver::Image& image, const Rect& r, xdriver::Rgb colour, int tolerance);

// Mean absolute difference per channel (0 to 255) between `picture` and the part of `screen` at
// (x, y) of the picture's size, leaving out the screen pixels inside `skip` and the picture's
// outer `inset` pixels all round; -1 if none is left.
double meanDifference(const xdriver::Image& screen, int x, int y, const xdriver::Image& picture,
                      const Rect* skip = nullptr, int inset = 0);

// The focus frame the game draws over a focused card's edge: two dark pixels outside, two light
// ones inside.
inline constexpr int kFocusFrameWidth = 4;

}  // namespace vesk::screen
