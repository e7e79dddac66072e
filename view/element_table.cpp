/*
 * Holds one constant table describing the window's elements: timers, the retire button, labels,
 * the two reveal pictures, the hidden face store and the board cards, with positions and sizes in
 * twips. Compile-time checks require every length to be whole pixels and every role and index pair
 * to be unique, so element() finds exactly one row by role and index. Lookups map timer, label and
 * reveal identifiers to roles, and nextCardOnBoard walks the order in kRing to the next card still
 * on the board.
 */
#include "view/element_table.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace vesk {

namespace {

using K = ElementKind;
using P = StartPicture;
using R = Role;
constexpr Alignment kLeft = Alignment::Left;
constexpr Alignment kCentre = Alignment::Centre;

// One row per element: the formatter would give every field a line of its own.
// clang-format off

// A card on the board: 1005 x 1095 twips, showing the back, scaled.
constexpr ElementDef card(int index, int left, int top) {
    // At 15 twips per pixel a card is 67 x 73 pixels.
    return {.name = "imgFace", .index = index, .kind = K::Picture, .role = R::Card, .left = left,
            .top = top, .width = 1005, .height = 1095, .stretch = true, .picture = P::Back};
}

// A face picture in the store below the client area, never seen.
constexpr ElementDef store(int index, int left, int top) {
    // A store picture is 1020 twips (68 pixels) wide, one pixel wider than a board card.
    return {.name = "imgReverse", .index = index, .kind = K::Picture, .role = R::FaceStore,
            .left = left, .top = top, .width = 1020, .height = 1095, .stretch = true,
            .picture = P::Face};
}

// The store rows: values 5-9 at 6840 twips, 0-4 at 8040, each row at these lefts in index order.
constexpr int kStoreLeft[5] = {840, 1920, 3000, 4080, 5280};
constexpr int kUpperStoreTop = 6840;
constexpr int kLowerStoreTop = 8040;

constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kLightGreen{192, 255, 192};
constexpr Rgb kOrange{255, 128, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kLightBlue{192, 192, 255};
constexpr Rgb kRed{255, 0, 0};

// element() searches by role and index rather than by position, so the row order does not change
// its result; elementTable() exposes this order as it stands.
constexpr std::array<ElementDef, 29> kElements{{
    {.name = "tmrReverse", .kind = K::Timer, .role = R::FlipBackTimer, .visible = false,
     .interval = 500},
    {.name = "tmrErase", .kind = K::Timer, .role = R::RemovalTimer, .visible = false,
     .interval = 1000},
    {.name = "cmdRetire", .kind = K::Button, .role = R::Retire, .left = 6360, .top = 5640,
     .width = 1455, .height = 615, .backColor = kYellow, .caption = "リタイヤ"},
    {.name = "imgDown", .kind = K::Picture, .role = R::RevealDown, .left = 3000, .top = 3240,
     .width = 2775, .height = 2895, .stretch = true, .visible = false},
    {.name = "imgUp", .kind = K::Picture, .role = R::RevealUp, .left = 3000, .top = 360,
     .width = 2775, .height = 2895, .stretch = true, .visible = false},
    {.name = "Label3", .kind = K::Label, .role = R::Comment, .left = 1560, .top = 6000,
     .width = 4455, .height = 375, .backColor = kLightGreen, .foreColor = kOrange,
     .fontPoints = 14.25, .alignment = kLeft},
    {.name = "Label2", .kind = K::Label, .role = R::Instruction, .left = 2640, .top = 2520,
     .width = 3375, .height = 255, .backColor = kWindowColor, .foreColor = kBlue, .fontPoints = 12,
     .caption = "めくった回数が少ないといいね。", .alignment = kLeft},
    {.name = "imgVesk", .kind = K::Picture, .role = R::BackStore, .left = 6600, .top = 7440,
     .width = 1005, .height = 1095, .picture = P::Back},
    store(9, kStoreLeft[4], kUpperStoreTop),
    store(8, kStoreLeft[3], kUpperStoreTop),
    store(7, kStoreLeft[2], kUpperStoreTop),
    store(6, kStoreLeft[1], kUpperStoreTop),
    store(5, kStoreLeft[0], kUpperStoreTop),
    store(4, kStoreLeft[4], kLowerStoreTop),
    store(3, kStoreLeft[3], kLowerStoreTop),
    store(2, kStoreLeft[2], kLowerStoreTop),
    store(1, kStoreLeft[1], kLowerStoreTop),
    store(0, kStoreLeft[0], kLowerStoreTop),
    card(9, 5760, 3960),
    card(8, 4440, 4680),
    card(7, 3000, 4680),
    card(6, 1800, 3840),
    card(5, 1080, 2400),
    {.name = "Label1", .kind = K::Label, .role = R::Counter, .left = 3480, .top = 3120,
     .width = 1815, .height = 615, .backColor = kLightBlue, .foreColor = kRed,
     .fontPoints = 27.75, .alignment = kCentre},
    card(4, 6600, 2520),
    card(3, 5880, 1200),
    card(2, 4560, 480),
    card(1, 3240, 480),
    card(0, 1800, 1080),
}};
// clang-format on

// What the table must hold, checked as it compiles.
constexpr bool everyLengthIsWholePixels() {
    // Every left, top, width and height must divide evenly, so pixelRect's integer division loses
    // nothing, e.g. 1005 twips is exactly 67 pixels.
    for (const ElementDef& def : kElements) {
        for (const int twips : {def.left, def.top, def.width, def.height}) {
            if (twips % kTwipsPerPixel != 0) {
                return false;
            }
        }
    }
    return kClientWidthTwips % kTwipsPerPixel == 0 && kClientHeightTwips % kTwipsPerPixel == 0;
}
static_assert(everyLengthIsWholePixels(),
              "a length in twips that 15 does not divide would be cut short on the screen");

constexpr bool everyRowIsFoundByItsRole() {
    // Compares each pair once. Rows without an index share the same default, so two of them with
    // the same role, such as the two timers, would also fail the check.
    for (auto a = kElements.begin(); a != kElements.end(); ++a) {
        for (auto b = a + 1; b != kElements.end(); ++b) {
            if (Role(a->role) == Role(b->role) && a->index == b->index) {
                return false;
            }
        }
    }
    return true;
}
static_assert(everyRowIsFoundByItsRole(), "two rows share a role (and index)");

}  // namespace

std::string ElementDef::qualifiedName() const {
    // Card 3 becomes "imgFace(3)", and a negative index gives the bare name.
    return index < 0 ? std::string(name) : std::string(name) + "(" + std::to_string(index) + ")";
}

PixelRect ElementDef::pixelRect() const {
    // Integer division, exact by the static_assert above: card 9's left of 5760 becomes 384.
    return {left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel,
            height / kTwipsPerPixel};
}

std::span<const ElementDef> elementTable() {
    return kElements;
}

// Linear search for the single row with this role and index.
const ElementDef& element(Role role, int index) {
    for (const ElementDef& def : kElements) {
        if (def.role == role && def.index == index) {
            return def;
        }
    }
    std::abort();  // every role asked for is in the table (the tests go through them all)
}

// Every timer other than tmrReverse maps to RemovalTimer; the two roleOf overloads below make the
// same two-way choice.
Role roleOf(TimerId timer) {
    return timer == TimerId::tmrReverse ? Role::FlipBackTimer : Role::RemovalTimer;
}

Role roleOf(LabelId label) {
    return label == LabelId::Label1 ? Role::Counter : Role::Comment;
}

Role roleOf(RevealId half) {
    return half == RevealId::imgUp ? Role::RevealUp : Role::RevealDown;
}

// Returns the position of index in kRing, or kRing.size() if index is not in it.
int ringPlace(int index) {
    return static_cast<int>(std::find(kRing.begin(), kRing.end(), index) - kRing.begin());
}

// Visits every other place on the ring once, k steps away in direction, and returns the first card
// that onBoard accepts, or -1 if none is.
int nextCardOnBoard(int from, int direction, const std::function<bool(int)>& onBoard) {
    const int place = ringPlace(from);
    const int count = static_cast<int>(kRing.size());
    for (int k = 1; k < count; ++k) {
        // Adding count * k keeps the sum from going negative for a backward step: place 0,
        // direction -1 and k 1 give (count - 1) % count, the last place.
        const int card =
            kRing[static_cast<std::size_t>((place + direction * k + count * k) % count)];
        if (onBoard(card)) {
            return card;
        }
    }
    return -1;
}

}  // namespace vesk
