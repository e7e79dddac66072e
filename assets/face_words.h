// The five words of the game, as the face pictures carry them and the window names them.
//
// Each word is split over the two cards of one pair: the card of face value w + 5 carries its
// first two characters, the card of value w its last two. The picture generator draws them and
// the window speaks them; both read them here. Plain C++, no toolkit.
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

}  // namespace vesk
