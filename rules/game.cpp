#include "rules/game.h"

#include <cmath>
#include <string>

namespace vesk {

namespace {

// Number of random exchanges in a deal: 21, so 42 draws.
constexpr int kSwaps = 21;

// A scaled draw as a board position. nearbyint in the default rounding mode sends halves to
// the even neighbour: 4.5 gives 4, and only products above 8.5 give 9.
int toPosition(float scaled) {
    return static_cast<int>(std::nearbyint(scaled));
}

// The face value that carries the first half of the word `value` belongs to.
int upperOf(int value) {
    return value >= 5 ? value : value + 5;
}

void flipBack(GameState& s, Board& board) {
    board.showBack(s.firstPos);
    board.showBack(s.secondPos);
    board.setTimerEnabled(TimerId::tmrReverse, false);
    s.pending = Pending::None;
}

// Takes the found pair and the reveal off the board. Returns true when that was the last pair
// and the program has been ended: the caller must then touch nothing more.
bool removePair(GameState& s, Board& board) {
    board.setCardVisible(s.firstPos, false);
    board.setCardVisible(s.secondPos, false);
    board.setRevealVisible(RevealId::imgUp, false);
    board.setRevealVisible(RevealId::imgDown, false);
    board.setTimerEnabled(TimerId::tmrErase, false);
    const int upper = upperOf(s.cards[s.firstPos]);
    board.pairRemoved(s.firstPos, s.secondPos, upper, partner(upper), s.turns);
    s.pending = Pending::None;
    s.pairsLeft -= 1;
    if (s.pairsLeft != 0) {
        return false;
    }
    board.showMessage(kCompletedMessage);
    board.endProgram();
    return true;
}

void revealPair(Board& board, int value) {
    const int upper = upperOf(value);
    board.showReveal(RevealId::imgUp, upper);
    board.showReveal(RevealId::imgDown, partner(upper));
    board.setRevealVisible(RevealId::imgUp, true);
    board.setRevealVisible(RevealId::imgDown, true);
    board.pairFound(upper, partner(upper));
}

}  // namespace

std::string_view commentFor(int turns) {
    for (const Comment& comment : kComments) {
        if (turns < comment.below) {
            return comment.text;
        }
    }
    return kComments.back().text;
}

void onLoad(GameState& s, Board& board) {
    s.firstTaken = 0;
    s.turns = 0;
    s.pairsLeft = 5;
    s.pending = Pending::None;
    board.setCaption(LabelId::Label1, "");
    board.setRevealVisible(RevealId::imgUp, false);
    board.setRevealVisible(RevealId::imgDown, false);
    for (s.counter = 0; s.counter < kCardCount; ++s.counter) {
        s.cards[s.counter] = s.counter;
    }
    board.seedRandom();
    for (s.counter = 0; s.counter < kSwaps; ++s.counter) {
        s.drawX = board.nextRandom() * 9.0f;
        s.drawY = board.nextRandom() * 9.0f;
        const int x = toPosition(s.drawX);
        const int y = toPosition(s.drawY);
        s.swapValue = static_cast<std::int16_t>(s.cards[x]);
        s.cards[x] = s.cards[y];
        s.cards[y] = s.swapValue;
    }
}

void onFaceClick(GameState& s, Board& board, int pos) {
    // A pick never waits for a delay: it settles the previous turn first, so that the delayed
    // action cannot fall on the cards of the turn this pick opens.
    if (s.pending == Pending::FlipBack) {
        flipBack(s, board);
    } else if (s.pending == Pending::Removal) {
        const bool pickedRemovedCard = pos == s.firstPos || pos == s.secondPos;
        if (removePair(s, board) || pickedRemovedCard) {
            return;
        }
    }

    board.showFace(pos, s.cards[pos]);

    if (s.firstTaken == 0) {
        s.target = partner(s.cards[pos]);
        s.firstTaken = -1;
        s.firstPos = pos;
        return;
    }
    if (pos == s.firstPos) {
        return;  // the open card clicked again: the turn stays open
    }

    s.secondPos = static_cast<std::int16_t>(pos);
    if (s.cards[pos] == s.target) {
        board.setTimerEnabled(TimerId::tmrErase, true);
        s.pending = Pending::Removal;
        revealPair(board, s.cards[pos]);
    } else {
        board.setTimerEnabled(TimerId::tmrReverse, true);
        s.pending = Pending::FlipBack;
        board.turnMissed(s.cards[s.firstPos], s.cards[pos]);
    }
    s.turns += 1;
    board.setCaption(LabelId::Label1, std::to_string(s.turns));
    s.firstTaken = 0;
    board.setCaption(LabelId::Label3, commentFor(s.turns));
}

void onReverseTimer(GameState& s, Board& board) {
    // A pick may already have turned the pair back; a tick left over from then is ignored.
    if (s.pending == Pending::FlipBack) {
        flipBack(s, board);
    }
}

void onEraseTimer(GameState& s, Board& board) {
    if (s.pending == Pending::Removal) {
        removePair(s, board);
    }
}

void onRetireClick(GameState&, Board& board) {
    board.showMessage(kRetiredMessage);
    board.endProgram();
}

}  // namespace vesk
