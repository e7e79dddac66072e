// Vesk: the rules of the game.
//
// Ten cards lie face down in a ring. Five four-character words are split in two: the card of
// face value v + 5 carries the first two characters, the card of value v the last two, both on
// the same background colour. The player turns two cards a turn. A pair stays on show with its
// word large in the middle for a second and then leaves the board; a miss turns back after half
// a second. Label1 counts the turns, Label3 comments on the pace. The fifth pair removed ends
// the game with "おつかれさま"; the retire button ends it at any moment with "だめねぇ...".
//
// The front end (the window or the page, through the speaking board) calls the five operations
// below, one per event, each running to its end; they act on the board only through Board and never read an element back, so all the game's memory is
// in GameState plus what the elements show.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

#include "rules/board.h"

namespace vesk {

// The delayed action a closed turn has left waiting for its timer.
enum class Pending : std::int16_t { None, FlipBack, Removal };

struct GameState {
    int turns = 0;             // completed turns: how many second picks have been made
    int target = 0;            // face value that completes a pair with the open turn's first pick
    int pairsLeft = 0;         // pairs still on the board
    std::int16_t counter = 0;  // loop counter of the deal
    std::array<int, kCardCount> cards{};  // face value of the card at each board position
    float drawX = 0.0f;  // the two scaled random draws of the current swap of the deal
    float drawY = 0.0f;
    std::int16_t swapValue = 0;   // the value set aside during a swap of the deal
    int firstPos = 0;             // board position of the first pick of the current (or last) turn
    std::int16_t secondPos = 0;   // board position of the second pick of the last turn
    std::int16_t firstTaken = 0;  // 0: the next pick opens a turn; -1: one card is up and the
                                  // next pick closes the turn
    Pending pending = Pending::None;  // what the last closed turn still waits for; a pick made
                                      // meanwhile settles it first
};

// The face value that completes a pair with `value`: v and v + 5 belong together.
constexpr int partner(int value) {
    return value >= 5 ? value - 5 : value + 5;
}

// What Label3 says of the pace: the first row whose `below` is more than the turns completed.
struct Comment {
    int below;
    std::string_view text;
};
inline constexpr auto kComments = std::to_array<Comment>({
    {5, "がんばってー。"},
    {7, "パーフェクトペース！？"},
    {10, "てゆーかそろそろおわれば？"},
    {12, "才能ないねぇ"},
    {std::numeric_limits<int>::max(), "リタイヤボタン押そっか。"},
});

// The comment Label3 shows once `turns` turns have been completed.
std::string_view commentFor(int turns);

inline constexpr std::string_view kCompletedMessage = "おつかれさま";
inline constexpr std::string_view kRetiredMessage = "だめねぇ...";

// Load of the window, once, before it is shown: a fresh score, the reveal hidden, and the cards
// shuffled by 21 random swaps (42 draws). Every card still shows its back.
void onLoad(GameState& s, Board& board);

// Click on card `pos`: the card turns face up. The first pick of a turn waits for the second;
// the second counts the turn, comments on it and schedules either the removal of the pair (with
// the word shown large) or the flip-back of the miss. Clicking the open card again only re-shows
// it. A pick made while a flip-back or removal is still waiting first carries that out at once,
// so the board never mixes two turns; a pick on a card that this just removed does nothing more.
void onFaceClick(GameState& s, Board& board, int pos);

// tmrReverse has fired: the missed pair turns face down again.
void onReverseTimer(GameState& s, Board& board);

// tmrErase has fired: the found pair and the reveal leave the board. After the fifth pair the
// player is congratulated and the program ends.
void onEraseTimer(GameState& s, Board& board);

// The retire button: a disappointed message, then the program ends.
void onRetireClick(GameState& s, Board& board);

}  // namespace vesk
