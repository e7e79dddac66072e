/*
 * Builds the Japanese phrases a screen reader is given. Card names come from the card's place
 * round the ring plus one, face texts from the two characters halfOf gives, and quoted text sits
 * in 「」 brackets. startingName chooses, by an element's role, the name it carries as the window
 * starts, and Announcement::take joins one event's gathered phrases into a single string.
 */
#include "view/phrases.h"

#include "view/element_table.h"
#include "view/faces.h"

namespace vesk::phrases {

namespace {

std::string quoted(std::string_view text) {
    return "「" + std::string(text) + "」";
}

}  // namespace

std::string faceText(int value) {
    return std::string(halfOf(value));
}

// The index is mapped through the ring, not used as is: card 5 sits at ring place 9 (kRing[9] is
// 5), so cardName(5) is "カード10".
std::string cardName(int pos) {
    return "カード" + std::to_string(ringPlace(pos) + 1);
}

std::string cardFaceDown(int pos) {
    return cardName(pos) + " 裏向き";
}

std::string cardFaceUp(int pos, int value) {
    return cardName(pos) + " 表" + quoted(halfOf(value));
}

std::string cardRemoved(int pos) {
    return cardName(pos) + " 取り除かれた";
}

std::string storedFace(int value) {
    return "絵札" + quoted(halfOf(value));
}

std::string revealWithFace(int value) {
    return std::string(kRevealName) + quoted(halfOf(value));
}

std::string counter(std::string_view caption) {
    return "めくった回数 " + std::string(caption);
}

std::string comment(std::string_view caption) {
    return "ひとこと " + std::string(caption);
}

std::string turnedUp(int pos, int value) {
    return cardName(pos) + quoted(halfOf(value));
}

std::string missed(int firstValue, int secondValue) {
    return "はずれ" + quoted(halfOf(firstValue)) + quoted(halfOf(secondValue));
}

// Both halves share one pair of brackets, so upper 7 and lower 2 give "ペア「温故知新」".
std::string pairFound(int upperValue, int lowerValue) {
    return "ペア" + quoted(std::string(halfOf(upperValue)) + std::string(halfOf(lowerValue)));
}

std::string pairRemoved(int firstPos, int secondPos) {
    return cardName(firstPos) + "と" + cardName(secondPos) + " 取り除かれた";
}

std::string startingName(const ElementDef& def) {
    switch (def.role) {
        case Role::Card:
            return cardFaceDown(def.index);
        case Role::FaceStore:
            return storedFace(def.index);
        case Role::BackStore:
            return std::string(kBackName);
        case Role::RevealUp:
        case Role::RevealDown:
            return std::string(kRevealName);
        case Role::Counter:
            return counter(def.caption);
        case Role::Comment:
            return comment(def.caption);
        case Role::Instruction:
        case Role::Retire:
            return def.caption;
        // The timers leave the switch and get the empty string below.
        case Role::FlipBackTimer:
        case Role::RemovalTimer:
            break;
    }
    return {};
}

// Phrases are joined with "、" between them, none before the first. With nothing gathered the
// result is empty, and clearing the list lets the next event start fresh.
std::string Announcement::take() {
    std::string text;
    for (const std::string& phrase : phrases_) {
        if (!text.empty()) {
            text += "、";
        }
        text += phrase;
    }
    phrases_.clear();
    return text;
}

}  // namespace vesk::phrases
