#include "view/speaking_board.h"

#include <string>
#include <utility>

#include "view/element_table.h"

namespace vesk {

void SpeakingBoard::load() {
    state_ = GameState{};
    onLoad(state_, *this);
    announcement_.discard();
}

void SpeakingBoard::newDeal() {
    ended_ = false;
    focusLeft_ = -1;
    for (int pos = 0; pos < kCardCount; ++pos) {
        onBoard_.set(static_cast<std::size_t>(pos));
        const std::string name = phrases::cardFaceDown(pos);
        display_.setCardVisible(pos, true, name);
        display_.showBack(pos, name);
    }
    for (const RevealId half : {RevealId::imgUp, RevealId::imgDown}) {
        display_.clearReveal(half, phrases::startingName(element(roleOf(half))));
    }
    for (const LabelId label : {LabelId::Label1, LabelId::Label3}) {
        setCaption(label, element(roleOf(label)).caption);
    }
    for (const TimerId timer : {TimerId::tmrReverse, TimerId::tmrErase}) {
        setTimerEnabled(timer, false);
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
    if (onBoard(pos)) {
        deliver([&] { onFaceClick(state_, *this, pos); });
    }
}

void SpeakingBoard::timerFired(TimerId timer) {
    if (!timerRunning(timer)) {
        return;
    }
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

void SpeakingBoard::stop() {
    if (!ended_) {
        finish();
    }
}

void SpeakingBoard::finish() {
    ended_ = true;
    for (const TimerId timer : {TimerId::tmrReverse, TimerId::tmrErase}) {
        setTimerEnabled(timer, false);
    }
}

bool SpeakingBoard::onBoard(int pos) const {
    return pos >= 0 && pos < kCardCount && onBoard_.test(static_cast<std::size_t>(pos));
}

bool SpeakingBoard::timerRunning(TimerId timer) const {
    return running_.test(static_cast<std::size_t>(timer));
}

int SpeakingBoard::nextOnBoard(int from, int direction) const {
    return nextCardOnBoard(from, direction, [this](int i) { return onBoard(i); });
}

int SpeakingBoard::firstOnBoard() const {
    const int start = kRing.front();
    return onBoard(start) ? start : nextOnBoard(start, +1);
}

void SpeakingBoard::passFocusOn() {
    if (focusLeft_ >= 0) {
        const int from = std::exchange(focusLeft_, -1);
        display_.passFocus(from, nextOnBoard(from, +1));
    }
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
    // Asked before the card goes: a hidden element loses the focus.
    if (!visible && onBoard(pos) && display_.cardHasFocus(pos)) {
        focusLeft_ = pos;
    }
    onBoard_.set(static_cast<std::size_t>(pos), visible);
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
    running_.set(static_cast<std::size_t>(timer), enabled);
    display_.setTimerEnabled(timer, enabled);
}

// The box is read out as an alert: nothing is announced behind it, and a focused card of the
// last pair has handed its focus on before it opens. In this game a message is always its end:
// the timers stop before the box opens, and nothing reaches the rules behind it.
void SpeakingBoard::showMessage(std::string_view text) {
    announcement_.discard();
    passFocusOn();
    finish();
    display_.showMessage(text);
}

void SpeakingBoard::endProgram() {
    if (!ended_) {
        finish();
    }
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
