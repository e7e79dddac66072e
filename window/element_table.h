// The window's definition as data: every element of frmVesk with its place, looks and starting
// state, in the order of the definition (which is also the stacking order, first on top).
// Lengths are in twips, 1/1440 inch; at 96 dots per inch 15 twips make a pixel.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>
#include <span>

namespace vesk {

inline constexpr int kTwipsPerPixel = 15;

// frmVesk's client area: 8730 x 6645 twips.
inline constexpr int kClientWidthTwips = 8730;
inline constexpr int kClientHeightTwips = 6645;
inline constexpr QColor kWindowColor{255, 192, 192};

enum class ElementKind { Timer, Button, Picture, Label };

// Which picture an element starts with.
enum class StartPicture { None, Back, Face };

// One row of the table. Rows name only what differs from these defaults (C++20 designated
// initializers, in the order of the fields).
struct ElementDef {
    const char* name;  // element name; arrays share one name and differ by index
    int index = -1;    // element array index, or -1
    ElementKind kind;
    int left = 0;  // twips, from the client area's top left corner
    int top = 0;
    int width = 0;
    int height = 0;
    std::optional<QColor> backColor = std::nullopt;
    std::optional<QColor> foreColor = std::nullopt;
    qreal fontPoints = 0;          // labels only
    const char* caption = "";      // UTF-8
    Qt::Alignment alignment = {};  // labels only
    bool stretch = false;          // pictures: scale the picture to the element (else natural size)
    bool visible = true;
    StartPicture picture = StartPicture::None;  // for Face, the face value is the index
    int interval = 0;                           // timers only, milliseconds

    // "imgFace(3)" for an array element, the plain name otherwise.
    QString qualifiedName() const;
    // The rectangle in pixels.
    QRect pixelRect() const;
};

// All elements of frmVesk in the order of the definition.
std::span<const ElementDef> elementTable();

// The cards as the player sees them round the ring, clockwise from the top-left card: along the
// top, down the right side, back along the bottom and up the left side. kRing[n] is the index of
// the card at place n. The keyboard goes round the ring in this order and the cards are named by
// their place in it ("カード1" is place 0); the rules keep the definition's indexes.
inline constexpr std::array<int, 10> kRing{0, 1, 2, 3, 4, 9, 8, 7, 6, 5};

// The place of card `index` (imgFace(index)) in kRing.
int ringPlace(int index);

}  // namespace vesk
