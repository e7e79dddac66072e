/*
 * Holds frmVesk's elements as one constant table of 29 rows, with card() and store() building the
 * repeated picture rows. Two helpers turn a row into its qualified name and its rectangle in
 * pixels. elementTable() hands the whole array out as a read-only span.
 */
#include "window/element_table.h"

#include <array>

namespace vesk {

namespace {

using K = ElementKind;
using P = StartPicture;
constexpr auto kNone = std::nullopt;
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignTop;
constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignTop;

// A card on the board: 1005 x 1095 twips, showing the back, scaled.
constexpr ElementDef card(int index, int left, int top) {
    // Fields go positionally in ElementDef's declared order: a visible picture, stretched to the
    // element, with no colours or caption, starting on the back picture.
    return {"imgFace", index, K::Picture, left, top,  1005, 1095,    kNone,
            kNone,     0,     "",         {},   true, true, P::Back, 0};
}

// A face picture in the store below the client area, never seen.
constexpr ElementDef store(int index, int left, int top) {
    // Same layout as card() but 15 twips wider, and it starts on the face picture whose value is
    // the index.
    return {"imgReverse", index, K::Picture, left, top,  1020, 1095,    kNone,
            kNone,        0,     "",         {},   true, true, P::Face, 0};
}

// The store rows: values 5-9 at 6840 twips, 0-4 at 8040, each row at these lefts in index order.
constexpr int kStoreLeft[5] = {840, 1920, 3000, 4080, 5280};
constexpr int kUpperStoreTop = 6840;
constexpr int kLowerStoreTop = 8040;

const QColor kYellow{255, 255, 0};
const QColor kLightGreen{192, 255, 192};
const QColor kOrange{255, 128, 0};
const QColor kBlue{0, 0, 255};
const QColor kLightBlue{192, 192, 255};
const QColor kRed{255, 0, 0};

// Row order is the stacking order, first on top. Label1 sits after cards 9 to 5, so it stacks
// below them and above cards 4 to 0. The store rows run from index 9 down to 0, matching
// kStoreLeft right to left.
const std::array<ElementDef, 29> kElements{{
    {"tmrReverse", -1, K::Timer, 0, 0, 0, 0, kNone, kNone, 0, "", {}, false, false, P::None, 500},
    {"tmrErase", -1, K::Timer, 0, 0, 0, 0, kNone, kNone, 0, "", {}, false, false, P::None, 1000},
    {"cmdRetire",
     -1,
     K::Button,
     6360,
     5640,
     1455,
     615,
     kYellow,
     kNone,
     0,
     "リタイヤ",
     {},
     false,
     true,
     P::None,
     0},
    {"imgDown",
     -1,
     K::Picture,
     3000,
     3240,
     2775,
     2895,
     kNone,
     kNone,
     0,
     "",
     {},
     true,
     false,
     P::None,
     0},
    {"imgUp",
     -1,
     K::Picture,
     3000,
     360,
     2775,
     2895,
     kNone,
     kNone,
     0,
     "",
     {},
     true,
     false,
     P::None,
     0},
    {"Label3", -1, K::Label, 1560, 6000, 4455, 375, kLightGreen, kOrange, 14.25, "", kLeft, false,
     true, P::None, 0},
    {"Label2", -1, K::Label, 2640, 2520, 3375, 255, kWindowColor, kBlue, 12,
     "めくった回数が少ないといいね。", kLeft, false, true, P::None, 0},
    {"imgVesk",
     -1,
     K::Picture,
     6600,
     7440,
     1005,
     1095,
     kNone,
     kNone,
     0,
     "",
     {},
     false,
     true,
     P::Back,
     0},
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
    {"Label1", -1, K::Label, 3480, 3120, 1815, 615, kLightBlue, kRed, 27.75, "", kCentre, false,
     true, P::None, 0},
    card(4, 6600, 2520),
    card(3, 5880, 1200),
    card(2, 4560, 480),
    card(1, 3240, 480),
    card(0, 1800, 1080),
}};

}  // namespace

QString ElementDef::qualifiedName() const {
    const QString plain = QString::fromLatin1(name);
    // Any negative index, not just -1, gives the plain name.
    return index < 0 ? plain : QStringLiteral("%1(%2)").arg(plain).arg(index);
}

QRect ElementDef::pixelRect() const {
    // Each part is divided separately and truncated toward zero; card(9) gives (384, 264, 67, 73).
    return {left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel,
            height / kTwipsPerPixel};
}

std::span<const ElementDef> elementTable() {
    // The span views the static array, so it stays valid for the whole run.
    return kElements;
}

}  // namespace vesk
