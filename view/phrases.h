// What a screen reader is shown and told of the board, in the game's words. Plain C++, no
// toolkit: the Qt window and the browser page both speak through these, so a phrase has one home.
//
// Cards are named by their place round the ring as drawn ("カード1" is the top-left card, then
// clockwise), whatever their index in the element table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "view/element_table.h"

namespace vesk::phrases {

// What a screen reader calls element `def` as the window starts: a card lies face down, the
// counter and the comment are empty, the instruction and the button are named by their captions.
// Empty for the timers, which nobody sees.
std::string startingName(const ElementDef& def);

// The two characters face value `value` carries, as its picture shows them.
std::string faceText(int value);

// "カード3": card `pos` by its place round the ring.
std::string cardName(int pos);

// A card's accessible name as it lies: "カード3 裏向き", "カード3 表「知新」",
// "カード3 取り除かれた".
std::string cardFaceDown(int pos);
std::string cardFaceUp(int pos, int value);
std::string cardRemoved(int pos);

// The never-seen picture store and spare back: "絵札「知新」", "カードの裏".
std::string storedFace(int value);
inline constexpr std::string_view kBackName = "カードの裏";

// A half of the reveal: "見つけたペア" while it shows nothing yet, "見つけたペア「温故」" after.
inline constexpr std::string_view kRevealName = "見つけたペア";
std::string revealWithFace(int value);

// The counter and the comment line as a screen reader reads them: "めくった回数 3",
// "ひとこと がんばってー。"; with an empty caption, just the label's role.
std::string counter(std::string_view caption);
std::string comment(std::string_view caption);

// Announcements, one per change on the board.
// A card turned up: "カード3「知新」".
std::string turnedUp(int pos, int value);
// A miss: "はずれ「一期」「知新」", the turn's first pick first.
std::string missed(int firstValue, int secondValue);
// A found pair: "ペア「温故知新」", the word's upper half first.
std::string pairFound(int upperValue, int lowerValue);
// The pair on cards `firstPos` and `secondPos` leaving the board: "カード3とカード8 取り除かれた".
std::string pairRemoved(int firstPos, int secondPos);

// The phrases of one event, spoken together in order so that one does not cut the next off.
class Announcement {
  public:
    void add(std::string phrase) { phrases_.push_back(std::move(phrase)); }
    bool empty() const { return phrases_.empty(); }
    // What has been gathered, as one announcement; the gathering starts again.
    std::string take();
    void discard() { phrases_.clear(); }

  private:
    std::vector<std::string> phrases_;
};

}  // namespace vesk::phrases
