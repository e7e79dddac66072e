#include "view/speaking_board.h"

#include <string>

#include "view/element_table.h"

namespace vesk {

void SpeakingBoard::load() {
    state_ = GameState{};
    onLoad(state_, *this);
    announcement_.discard();
    left_.clear();
}

void SpeakingBoard::newDeal() {
    ended_ = false;
    for (int pos = 0; pos < kCardCount; ++pos) {
        onBoard_.set(static_cast<std::size_t>(pos));
        const std::string name = phrases::cardFaceDown(pos);
        display_.setCardVisible(pos, true, name);
        display_.showBack(pos, name);
    }
    for (const LabelId label : {LabelId::Label1, LabelId::Label3}) {
        setCaption(label, element(roleOf(label)).caption);
    }
    for (const TimerId timer : {TimerId::tmrReverse, TimerId::tmrErase}) {
        display_.setTimerEnabled(timer, false);
    }
    load();
}

template <typename Op>
void SpeakingBoard::deliver(Op op) {
    if (ended_) {
        return;
    }
    op();
    // After the last message box nothing more is said or moved.
    if (ended_) {
        return;
    }
    // What happened is said before the focus moves on from a card that left the board: the
    // listener hears the cause, then where the focus has gone.
    if (!announcement_.empty()) {
        display_.announce(announcement_.take());
    }
    passFocusOn();
}

void SpeakingBoard::pick(int pos) {
    if (pos >= 0 && pos < kCardCount) {
        deliver([&] { onFaceClick(state_, *this, pos); });
    }
}

void SpeakingBoard::timerFired(TimerId timer) {
    deliver([&] {
        if (timer == TimerId::tmrReverse) {
            onReverseTimer(state_, *this);
        } else {
            onEraseTimer(state_, *this);
        }
    });
}

void SpeakingBoard::retire() {
    deliver([&] { onRetireClick(state_, *this); });
}

int SpeakingBoard::nextOnBoard(int from, int direction) const {
    return nextCardOnBoard(from, direction,
                           [this](int i) { return onBoard_.test(static_cast<std::size_t>(i)); });
}

int SpeakingBoard::firstOnBoard() const {
    for (const int card : kRing) {
        if (onBoard_.test(static_cast<std::size_t>(card))) {
            return card;
        }
    }
    return -1;
}

void SpeakingBoard::passFocusOn() {
    for (const int from : left_) {
        display_.passFocus(from, nextOnBoard(from, +1));
    }
    left_.clear();
}

void SpeakingBoard::showFace(int pos, int value) {
    display_.showFace(pos, value, phrases::cardFaceUp(pos, value));
    announcement_.add(phrases::turnedUp(pos, value));
}

// Not announced: the miss was, half a second ago, and a screen reader cuts off what it is saying
// for each new announcement.
void SpeakingBoard::showBack(int pos) {
    display_.showBack(pos, phrases::cardFaceDown(pos));
}

void SpeakingBoard::setCardVisible(int pos, bool visible) {
    onBoard_.set(static_cast<std::size_t>(pos), visible);
    if (!visible) {
        left_.push_back(pos);
    }
    display_.setCardVisible(pos, visible,
                            visible ? phrases::cardFaceDown(pos) : phrases::cardRemoved(pos));
}

void SpeakingBoard::showReveal(RevealId half, int value) {
    display_.showReveal(half, value, phrases::revealWithFace(value));
}

void SpeakingBoard::setRevealVisible(RevealId half, bool visible) {
    display_.setRevealVisible(half, visible);
}

// The counter is said with its role ("めくった回数 3"), the comment as it reads.
void SpeakingBoard::setCaption(LabelId label, std::string_view text) {
    const std::string name =
        label == LabelId::Label1 ? phrases::counter(text) : phrases::comment(text);
    display_.setCaption(label, text, name);
    if (!text.empty()) {
        announcement_.add(label == LabelId::Label1 ? name : std::string(text));
    }
}

void SpeakingBoard::setTimerEnabled(TimerId timer, bool enabled) {
    display_.setTimerEnabled(timer, enabled);
}

// The box is read out as an alert: nothing is announced behind it, and a focused card of the
// last pair has handed its focus on before it opens.
void SpeakingBoard::showMessage(std::string_view text) {
    announcement_.discard();
    passFocusOn();
    display_.showMessage(text);
}

void SpeakingBoard::endProgram() {
    ended_ = true;
    display_.endProgram();
}

void SpeakingBoard::seedRandom() {
    display_.seedRandom();
}

float SpeakingBoard::nextRandom() {
    return display_.nextRandom();
}

void SpeakingBoard::turnMissed(int firstValue, int secondValue) {
    announcement_.add(phrases::missed(firstValue, secondValue));
}

void SpeakingBoard::pairFound(int upperValue, int lowerValue) {
    announcement_.add(phrases::pairFound(upperValue, lowerValue));
}

// The word and the count were said with the turn that found the pair: its leaving names the
// cards alone.
void SpeakingBoard::pairRemoved(int firstPos, int secondPos, int /*upperValue*/,
                                int /*lowerValue*/, int /*turns*/) {
    announcement_.add(phrases::pairRemoved(firstPos, secondPos));
}

}  // namespace vesk
