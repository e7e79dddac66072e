// The window described as data: every element of frmVesk with its place, looks and starting
// state, topmost first (the order in which they are stacked).
// Lengths are in twips, 1/1440 inch; at 96 dots per inch 15 twips make a pixel.
//
// Plain C++, no toolkit: the Qt window builds its widgets from this table, and the browser page
// is written from it at build time. Neither front end states a place, size, colour, caption or
// delay of its own.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "rules/board.h"

namespace vesk {

inline constexpr int kTwipsPerPixel = 15;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    constexpr bool operator==(const Rgb&) const = default;
};

// A rectangle in pixels at 96 dots per inch, from the client area's top left corner.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const PixelRect&) const = default;
};

// frmVesk's title and client area (8730 x 6645 twips) and its background.
inline constexpr std::string_view kWindowTitle = "Vesk";
inline constexpr int kClientWidthTwips = 8730;
inline constexpr int kClientHeightTwips = 6645;
inline constexpr Rgb kWindowColor{255, 192, 192};

enum class ElementKind { Timer, Button, Picture, Label };

// What an element is to the game, which the front ends build and address it by; its name is what
// the element table calls it, and what the page's ids and a screen reader's tree keep.
enum class Role {
    Card,           // imgFace(i), the card at board position i
    FaceStore,      // imgReverse(v), face picture v, never seen
    BackStore,      // imgVesk, the card back, never seen
    RevealUp,       // imgUp, the found pair's first half, large
    RevealDown,     // imgDown, its second half, below it
    Counter,        // Label1, the turns taken
    Instruction,    // Label2, what the player is asked to do
    Comment,        // Label3, the comment on the pace
    Retire,         // cmdRetire
    FlipBackTimer,  // tmrReverse
    RemovalTimer,   // tmrErase
};

// A row's role. Every row must name one: it has no default, so a row that leaves it out does not
// compile (Role's first value, Card, would otherwise fill it in without a word).
class RowRole {
  public:
    constexpr RowRole(Role role) : role_(role) {}  // implicit: rows say `.role = Role::Card`
    constexpr operator Role() const { return role_; }

  private:
    Role role_;
};

// Which picture an element starts with.
enum class StartPicture { None, Back, Face };

// How a label sets its one line of text: from the left edge, or centred; both from the top.
enum class Alignment { Left, Centre };

// One row of the table. Rows name only what differs from these defaults (C++20 designated
// initializers, in the order of the fields).
struct ElementDef {
    const char* name;  // element name; arrays share one name and differ by index
    int index = -1;    // element array index, or -1
    ElementKind kind;
    RowRole role;
    int left = 0;  // twips, from the client area's top left corner
    int top = 0;
    int width = 0;
    int height = 0;
    std::optional<Rgb> backColor = std::nullopt;
    std::optional<Rgb> foreColor = std::nullopt;
    double fontPoints = 0;                  // labels only; the button's caption: kButtonPoints
    const char* caption = "";               // UTF-8
    Alignment alignment = Alignment::Left;  // labels only
    bool stretch = false;  // pictures: scale the picture to the element (else natural size)
    bool visible = true;
    StartPicture picture = StartPicture::None;  // for Face, the face value is the index
    int interval = 0;                           // timers only, milliseconds

    // "imgFace(3)" for an array element, the plain name otherwise.
    std::string qualifiedName() const;
    // The rectangle in pixels.
    PixelRect pixelRect() const;
};

// All elements of frmVesk, topmost first.
std::span<const ElementDef> elementTable();

// The row of the element of `role` (with `index` for the cards and the face store); every role
// has its rows.
const ElementDef& element(Role role, int index = -1);

// The rows of what the rules address: a timer (and so its interval), a label, a reveal half.
Role roleOf(TimerId timer);
Role roleOf(LabelId label);
Role roleOf(RevealId half);
inline const ElementDef& element(TimerId timer) {
    return element(roleOf(timer));
}

// The client area in pixels.
constexpr int clientWidth() {
    return kClientWidthTwips / kTwipsPerPixel;
}
constexpr int clientHeight() {
    return kClientHeightTwips / kTwipsPerPixel;
}

// The button's caption is set at the size the platform gives a button; where it gives none (and
// on the page, which follows a Qt desktop), at this size.
inline constexpr double kButtonPoints = 9;

// The labels' font is "ＭＳ Ｐゴシック", rarely present outside Windows. Where it is missing the
// list goes on with Windows' own Japanese gothics, then the proportional Japanese gothics of
// Linux, the fixed-pitch IPA Gothic last. A family marked windowsOnly is asked for only where
// Windows' fonts can be (elsewhere each such name costs the desktop a fallback search).
struct FontFamily {
    std::string_view name;
    bool windowsOnly = false;
};
inline constexpr std::array<FontFamily, 13> kLabelFamilies{{
    {"ＭＳ Ｐゴシック"},
    {"MS PGothic"},
    {"Yu Gothic UI", true},
    {"Meiryo UI", true},
    {"MS UI Gothic", true},
    {"Yu Gothic", true},
    {"Meiryo", true},
    {"IPAPGothic"},
    {"IPAexGothic"},
    {"VL PGothic"},
    {"TakaoPGothic"},
    {"Noto Sans CJK JP"},
    {"IPAGothic"},
}};

// The frame round the card that has the keyboard's focus: a dark band outside and a light one
// inside, so that it stands out on the back and on every face colour alike.
struct FocusFrame {
    int dark;  // pixels
    Rgb darkColor;
    int light;  // pixels
    Rgb lightColor;
};
inline constexpr FocusFrame kFocusFrame{2, {0, 0, 0}, 2, {255, 255, 255}};

// The cards as the player sees them round the ring, clockwise from the top-left card: along the
// top, down the right side, back along the bottom and up the left side. kRing[n] is the index of
// the card at place n. The keyboard goes round the ring in this order and the cards are named by
// their place in it ("カード1" is place 0); the rules keep the table's indexes.
inline constexpr std::array<int, 10> kRing{0, 1, 2, 3, 4, 9, 8, 7, 6, 5};

// The place of card `index` (imgFace(index)) in kRing.
int ringPlace(int index);

// The card still on the board that comes next after card `from` in `direction` (+1 clockwise,
// -1 counter-clockwise) round the ring; -1 when no other card is left. `onBoard(i)` tells
// whether card i is still on the board.
int nextCardOnBoard(int from, int direction, const std::function<bool(int)>& onBoard);

}  // namespace vesk
