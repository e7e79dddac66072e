// What the face pictures show: the five words of the game, and the size each picture is drawn at.
//
// Each word is split over the two cards of one pair: the card of face value w + 5 carries its
// first two characters, the card of value w its last two. The picture generator draws them at
// the sizes below, and both front ends name the cards by them; all read them here. Plain C++, no
// toolkit.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace vesk {

// Word w (0 to 4), UTF-8; every character is three bytes long.
inline constexpr std::array<std::string_view, 5> kWords{"一期一会", "花鳥風月", "温故知新",
                                                        "起承転結", "以心伝心"};

// The word that face value `value` (0 to 9) is half of.
constexpr std::string_view wordOf(int value) {
    return kWords[static_cast<std::size_t>(value % 5)];
}

// The two characters face value `value` carries: the word's first half for 5 to 9, its last
// half for 0 to 4.
constexpr std::string_view halfOf(int value) {
    constexpr std::size_t kHalfBytes = 2 * 3;
    return wordOf(value).substr(value >= 5 ? 0 : kHalfBytes, kHalfBytes);
}

static_assert(halfOf(5) == "一期" && halfOf(0) == "一会" && halfOf(9) == "以心");

struct FaceSize {
    int w = 0, h = 0;
};

// Face picture `value`'s own size in pixels, by face value. The pictures are always shown scaled
// to their element, never at these sizes; the picture generator draws them at these.
inline constexpr std::array<FaceSize, 10> kFaceSizes{{{111, 117},
                                                      {113, 113},
                                                      {113, 116},
                                                      {110, 115},
                                                      {112, 114},
                                                      {112, 118},
                                                      {113, 113},
                                                      {114, 116},
                                                      {111, 115},
                                                      {114, 114}}};

}  // namespace vesk
