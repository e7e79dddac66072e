// A judge of the speaking board, written on the test side: its own small model of a game of Vesk
// (which card is on the board, which is up, what waits for which timer, how many turns and pairs),
// which shares no code with the rules or the view, and the board as the front end was shown it.
// Every event the fuzzer makes is handed to both; after each, the judge compares what the front
// end was shown and told with what the model says a game allows, and writes down every fault.
//
// The words come from the oracle; the model learns each card's face value the first time it is
// shown, as a player does, and checks that it never changes within a deal.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "oracle.h"

namespace vesk::fuzz {

inline constexpr int kCards = oracle::kCards;

// What the front end was shown and told, as a recording Display keeps it, and every call it had
// in the event under way.
struct Shown {
    std::array<int, kCards> face{};      // the face value a card shows, -1 for its back
    std::array<bool, kCards> visible{};  // on the board
    std::array<bool, 2> reveal{};        // imgUp, imgDown shown
    std::array<bool, 2> timer{};         // tmrReverse, tmrErase running
    std::string counter;                 // Label1
    std::string comment;                 // Label3
    bool ended = false;                  // the program was ended (endProgram), or its window closed
    int firstOnBoard = -1;               // the board's answer to where Tab goes from the button
    std::vector<std::string> calls;      // this event's calls, one line each
    std::vector<std::string> said;       // this event's announcements
    std::vector<std::string> messages;   // this event's message boxes
    std::vector<std::string> faults;     // what the front end was handed that no front end may be

    // The board as a new deal leaves it.
    void reset();
};

class Judge {
  public:
    // Each event the fuzzer has made, once the speaking board has handled it: the model takes
    // the step the game allows, learning the face values from what was shown, and holds what the
    // front end was shown and told to it. Returns the faults found (empty when none).
    std::vector<std::string> newDeal(const Shown& shown);
    std::vector<std::string> pick(int pos, const Shown& shown);
    std::vector<std::string> tick(int timer, const Shown& shown);  // 0 tmrReverse, 1 tmrErase
    std::vector<std::string> retire(const Shown& shown);
    // The player closed the window: the game ends without a word.
    std::vector<std::string> close(const Shown& shown);

  private:
    struct Pair {
        int first = -1;
        int second = -1;
    };
    // What the event under way must say and end with.
    struct Step {
        bool refused = false;  // nothing at all may reach the front end
        std::vector<std::string> phrases;
        std::string message;
    };
    // The pair leaves the board; the game ends with the fifth.
    void takeOff(Pair pair, Step& step);
    // Card `pos` is turned up: its face value as shown, the same all through the deal.
    int turnUp(int pos, const Shown& shown);
    std::vector<std::string> compare(const Step& step, const Shown& shown);

    std::array<bool, kCards> onBoard_{};
    std::array<bool, kCards> up_{};
    std::array<int, kCards> value_{};  // learnt from the board; -1 until shown
    int open_ = -1;                    // the open turn's first pick
    std::optional<Pair> flipBack_;     // a miss waiting for tmrReverse
    std::optional<Pair> removal_;      // a pair waiting for tmrErase
    bool reveal_ = false;              // the found pair's word is shown large
    std::array<bool, 5> wordsFound_{};
    int turns_ = 0;
    int pairs_ = 0;
    bool ended_ = true;  // until the first deal
    std::vector<std::string> faults_;
};

}  // namespace vesk::fuzz
