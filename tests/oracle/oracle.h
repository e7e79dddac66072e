// What the game window must show, written down by hand from the game's own numbers and never taken
// from the window's code: the window's size and colour, where every element stands and how it
// looks, the labels' fonts, the delays of a closed turn, the order of the ring, the five words and
// how face values pair up, and the sizes of the window icon. Every test, tool and benchmark judges
// the program by this one description; tests/window/element_table_test.cpp holds the window's own
// description to it row by row. Python tests and shell tools read the same facts from the JSON
// form that vesk_oracle_json prints at build time (oracle.json in the build folder).
//
// Plain C++ with no toolkit, so that the Windows build of the benchmark floors can include it.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vesk::oracle {

// --- Places, in client-area pixels --------------------------------------------------------------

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
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

inline constexpr std::string_view kTitle = "Vesk";
inline constexpr int kClientWidth = 582;
inline constexpr int kClientHeight = 443;
inline constexpr int kCards = 10;
inline constexpr int kCardWidth = 67;
inline constexpr int kCardHeight = 73;

// imgFace(i), the card at board position i.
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

// The found pair shown large: the word's first half above (imgUp), its second half below
// (imgDown), which lies over the upper half's last row. Together they cover cards 1, 2, 7 and 8,
// the leftmost column of card 9, Label1 and parts of Label2 and Label3.
inline constexpr Rect kRevealUp{200, 24, 185, 193};
inline constexpr Rect kRevealDown{200, 216, 185, 193};
inline constexpr Rect kReveal{200, 24, 185, 386};

inline constexpr Rect kLabel1{232, 208, 121, 41};  // the counter
inline constexpr Rect kLabel2{176, 168, 225, 17};  // the instruction
inline constexpr Rect kLabel3{104, 400, 297, 25};  // the comment
inline constexpr Rect kRetire{424, 376, 97, 41};   // cmdRetire

// The picture store below the client area, never seen: imgReverse(v) holds face v, imgVesk the
// back at its own size.
inline constexpr std::array<Rect, kCards> kStoreRects{{{56, 536, 68, 73},
                                                       {128, 536, 68, 73},
                                                       {200, 536, 68, 73},
                                                       {272, 536, 68, 73},
                                                       {352, 536, 68, 73},
                                                       {56, 456, 68, 73},
                                                       {128, 456, 68, 73},
                                                       {200, 456, 68, 73},
                                                       {272, 456, 68, 73},
                                                       {352, 456, 68, 73}}};
inline constexpr Rect kBackStore{440, 496, 67, 73};

// Every element the window places, by its name (an array's elements as "imgFace(3)"), and
// whether it shows at start. The timers have no place.
struct Place {
    std::string_view name;
    Rect rect;
    bool shownAtStart = true;
};

inline constexpr std::array<Place, 27> kPlaces{{
    {"cmdRetire", kRetire},
    {"imgDown", kRevealDown, false},
    {"imgUp", kRevealUp, false},
    {"Label3", kLabel3},
    {"Label2", kLabel2},
    {"Label1", kLabel1},
    {"imgFace(0)", kCardRects[0]},
    {"imgFace(1)", kCardRects[1]},
    {"imgFace(2)", kCardRects[2]},
    {"imgFace(3)", kCardRects[3]},
    {"imgFace(4)", kCardRects[4]},
    {"imgFace(5)", kCardRects[5]},
    {"imgFace(6)", kCardRects[6]},
    {"imgFace(7)", kCardRects[7]},
    {"imgFace(8)", kCardRects[8]},
    {"imgFace(9)", kCardRects[9]},
    {"imgReverse(0)", kStoreRects[0]},
    {"imgReverse(1)", kStoreRects[1]},
    {"imgReverse(2)", kStoreRects[2]},
    {"imgReverse(3)", kStoreRects[3]},
    {"imgReverse(4)", kStoreRects[4]},
    {"imgReverse(5)", kStoreRects[5]},
    {"imgReverse(6)", kStoreRects[6]},
    {"imgReverse(7)", kStoreRects[7]},
    {"imgReverse(8)", kStoreRects[8]},
    {"imgReverse(9)", kStoreRects[9]},
    {"imgVesk", kBackStore},
}};

// --- Colours ------------------------------------------------------------------------------------

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kPink{255, 192, 192};  // the window, and Label2's background
inline constexpr Rgb kYellow{255, 255, 0};  // the retire button's face

// --- The labels ---------------------------------------------------------------------------------

enum class Align { Left, Centre };

struct Label {
    std::string_view name;
    Rect rect;
    Rgb back;
    Rgb fore;
    double points;
    Align align;
    std::string_view caption;  // at start, UTF-8
};

inline constexpr Label kCounter{"Label1",      kLabel1, {192, 192, 255}, {255, 0, 0}, 27.75,
                                Align::Centre, ""};
inline constexpr Label kInstruction{
    "Label2", kLabel2, kPink, {0, 0, 255}, 12.0, Align::Left, "めくった回数が少ないといいね。"};
inline constexpr Label kComment{"Label3",    kLabel3, {192, 255, 192}, {255, 128, 0}, 14.25,
                                Align::Left, ""};
inline constexpr std::array<Label, 3> kLabels{kCounter, kInstruction, kComment};

// The families the labels' text (and the button's caption) may be set in: the game's own gothic
// by its Japanese and its Latin name, and the proportional gothic that stands in for it.
inline constexpr std::array<std::string_view, 3> kGothics{"ＭＳ Ｐゴシック", "MS PGothic",
                                                          "IPAPGothic"};

inline constexpr std::string_view kRetireCaption = "リタイヤ";

// --- Timing -------------------------------------------------------------------------------------

// A miss turns back (tmrReverse) and a found pair leaves the board (tmrErase) this long after the
// turn's second pick.
inline constexpr std::chrono::milliseconds kFlipBackDelay{500};
inline constexpr std::chrono::milliseconds kRemovalDelay{1000};

// --- The ring -----------------------------------------------------------------------------------

// The cards as the player goes round them: clockwise from the top-left card, along the top, down
// the right side, back along the bottom and up the left side. kRing[n] is the board position of
// the card at place n, the card a screen reader calls "カード(n + 1)".
inline constexpr std::array<int, kCards> kRing{0, 1, 2, 3, 4, 9, 8, 7, 6, 5};

// The place of the card at board position `pos` in kRing.
constexpr int ringPlace(int pos) {
    for (int n = 0; n < kCards; ++n) {
        if (kRing[static_cast<std::size_t>(n)] == pos) {
            return n;
        }
    }
    return -1;
}

// --- The words ----------------------------------------------------------------------------------

// The five four-character words. Word w's first two characters are on the face of value w + 5,
// its last two on the face of value w; the two halves share a background colour.
inline constexpr std::array<std::string_view, 5> kWords{"一期一会", "花鳥風月", "温故知新",
                                                        "起承転結", "以心伝心"};

// The other half of face value `value`'s word.
constexpr int partnerOf(int value) {
    return value >= 5 ? value - 5 : value + 5;
}
// The word face value `value` carries half of (an index into kWords).
constexpr int wordOf(int value) {
    return value % 5;
}
// Whether face value `value` carries its word's first two characters (shown in the upper half).
constexpr bool isUpperHalf(int value) {
    return value >= 5;
}
// The two characters face value `value` shows: its word's first two for 5 to 9, its last two for
// 0 to 4 (UTF-8, three bytes a character).
constexpr std::string_view halfOf(int value) {
    return kWords[static_cast<std::size_t>(wordOf(value))].substr(isUpperHalf(value) ? 0 : 6, 6);
}

// --- What a screen reader is told ---------------------------------------------------------------

// Patterns with named fields in braces, which say() fills in (the Python tests read them from the
// JSON form and fill them with str.format): {n}, {a}, {b} a card's number round the ring, 1 to 10
// (cardNumber); {half}, {first}, {second} the two characters a face shows (halfOf); {word} a whole
// word; {turns} a count; {caption} a label's text.

// A card's accessible name, face down, face up and removed from the board.
inline constexpr std::string_view kCardFaceDown = "カード{n} 裏向き";
inline constexpr std::string_view kCardFaceUp = "カード{n} 表「{half}」";
inline constexpr std::string_view kCardRemoved = "カード{n} 取り除かれた";
// The picture store and the spare back below the window.
inline constexpr std::string_view kStoredFace = "絵札「{half}」";
inline constexpr std::string_view kBackName = "カードの裏";
// A half of the reveal, before it has shown a face and after.
inline constexpr std::string_view kRevealName = "見つけたペア";
inline constexpr std::string_view kRevealFace = "見つけたペア「{half}」";
// The counter and the comment, by their role and caption.
inline constexpr std::string_view kCounterName = "めくった回数 {caption}";
inline constexpr std::string_view kCommentName = "ひとこと {caption}";

// Announcements: a card turned up, a miss (the turn's first pick first), a pair found (its word),
// a pair leaving the board (its cards, the turn's first pick first; the word and the count are
// the turn's, said once).
inline constexpr std::string_view kTurnedUp = "カード{n}「{half}」";
inline constexpr std::string_view kMissed = "はずれ「{first}」「{second}」";
inline constexpr std::string_view kPairFound = "ペア「{word}」";
inline constexpr std::string_view kPairRemoved = "カード{a}とカード{b} 取り除かれた";
// What joins the phrases of one event into one announcement.
inline constexpr std::string_view kJoin = "、";

// The number a screen reader calls the card at board position `pos` by.
constexpr int cardNumber(int pos) {
    return ringPlace(pos) + 1;
}

struct Field {
    std::string_view name;
    std::string value;
    Field(std::string_view n, std::string_view v) : name(n), value(v) {}
    Field(std::string_view n, int v) : name(n), value(std::to_string(v)) {}
};

// `pattern` with each {name} replaced by its field's value.
inline std::string say(std::string_view pattern, std::initializer_list<Field> fields = {}) {
    std::string text(pattern);
    for (const Field& field : fields) {
        const std::string key = "{" + std::string(field.name) + "}";
        for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
            text.replace(at, key.size(), field.value);
            at += field.value.size();
        }
    }
    return text;
}

// The phrases of one event as one announcement.
inline std::string joined(std::initializer_list<std::string> phrases) {
    std::string text;
    for (const std::string& phrase : phrases) {
        text += (text.empty() ? "" : std::string(kJoin)) + phrase;
    }
    return text;
}

// --- The pictures -------------------------------------------------------------------------------

struct Size {
    int w = 0, h = 0;
    friend constexpr bool operator==(const Size&, const Size&) = default;
};

// The face pictures' own sizes, by face value. They are always shown scaled to their element,
// never at these sizes; tests/assets holds the pictures the generator drew to them.
inline constexpr std::array<Size, kCards> kFaceSizes{{{111, 117},
                                                      {113, 113},
                                                      {113, 116},
                                                      {110, 115},
                                                      {112, 114},
                                                      {112, 118},
                                                      {113, 113},
                                                      {114, 116},
                                                      {111, 115},
                                                      {114, 114}}};

// --- The window icon ----------------------------------------------------------------------------

// The sizes the window icon offers a desktop on a screen of scale 1: 16 and 32 pixels for the title
// bar and the task bar, 48 and 64 for a task switcher (Alt+Tab). At scale 2 each comes at twice
// the size, 32 to 128. The ones the window carries before its first frame (what a title bar and a
// task bar draw at scale 1); the rest follow once the first frame is up.
inline constexpr std::array<int, 4> kIconSizes{16, 32, 48, 64};
inline constexpr std::array<int, 2> kEarlyIconSizes{16, 32};
// The sizes the icon is drawn at for the desktop's icon theme (assets/vesk-SIZE.png), the
// pictures the window icon is held to.
inline constexpr std::array<int, 7> kIconThemeSizes{16, 24, 32, 48, 64, 128, 256};

}  // namespace vesk::oracle
