/*
 * Models one game to judge each event against what the front end was shown. Each public method
 * starts a Step with what the event must say and end with, updates the model as the game allows,
 * and then hands the Step to compare. compare returns this event's faults, and they come from
 * three sources: those the model noted along the way in faults_, those the recording display
 * noted, and mismatches between the model and the board. A pick first settles a flip-back or
 * removal left waiting by the previous turn. takeOff ends the game at the fifth pair.
 */
#include "judge.h"

#include <algorithm>
#include <utility>

namespace vesk::fuzz {

namespace {

using oracle::say;

constexpr std::string_view kCompleted = "おつかれさま";
constexpr std::string_view kRetired = "だめねぇ...";

// One word covers two face values, because wordOf takes value % 5: values 2 and 7 both give
// kWords[2].
std::string word(int value) {
    return std::string(oracle::kWords[static_cast<std::size_t>(oracle::wordOf(value))]);
}

// Puts kJoin between phrases but never before the first one, so {"a", "b"} gives "a" + kJoin + "b"
// and an empty list gives "".
std::string joined(const std::vector<std::string>& phrases) {
    std::string text;
    for (const std::string& phrase : phrases) {
        text += (text.empty() ? "" : std::string(oracle::kJoin)) + phrase;
    }
    return text;
}

}  // namespace

// Every card is shown on the board with its back up, the reveal is off and both timers are
// stopped; firstOnBoard is left for the caller to set.
void Shown::reset() {
    face.fill(-1);
    visible.fill(true);
    reveal.fill(false);
    timer.fill(false);
    counter.clear();
    comment.clear();
    ended = false;
    calls.clear();
    said.clear();
    messages.clear();
    faults.clear();
}

// faults_ is not cleared here, so faults the model noted earlier are still reported by this
// compare; value_ goes back to -1, so each deal's faces are learnt again.
std::vector<std::string> Judge::newDeal(const Shown& shown) {
    onBoard_.fill(true);
    up_.fill(false);
    value_.fill(-1);
    open_ = -1;
    flipBack_.reset();
    removal_.reset();
    reveal_ = false;
    wordsFound_.fill(false);
    turns_ = 0;
    pairs_ = 0;
    ended_ = false;
    return compare(Step{}, shown);
}

std::vector<std::string> Judge::pick(int pos, const Shown& shown) {
    Step step;
    // A refused pick changes nothing, and compare then checks that no call at all reached the
    // board; a card that is already face up is not refused.
    if (ended_ || pos < 0 || pos >= kCards || !onBoard_[pos]) {
        step.refused = true;
        return compare(step, shown);
    }
    // A pick settles what the last turn left waiting first.
    if (flipBack_) {
        // A pending miss turns back now instead of waiting for tmrReverse, so flipBack_ and
        // removal_ are never set at the same time.
        up_[flipBack_->first] = up_[flipBack_->second] = false;
        flipBack_.reset();
    } else if (removal_) {
        const Pair pair = *removal_;
        takeOff(pair, step);
        // When the pick hits a card of the pair just removed, or that removal ended the game, the
        // event stops with only the removal said.
        if (ended_ || pos == pair.first || pos == pair.second) {
            return compare(step, shown);
        }
    }
    const int value = turnUp(pos, shown);
    step.phrases.push_back(
        say(oracle::kTurnedUp, {{"n", oracle::cardNumber(pos)}, {"half", oracle::halfOf(value)}}));
    if (open_ < 0) {
        open_ = pos;
    } else if (pos != open_) {
        const int first = value_[open_];
        // For example, a first pick of 3 has partner 8, so only a second pick showing 8 makes a
        // pair.
        if (oracle::partnerOf(first) == value) {
            removal_ = Pair{open_, pos};
            reveal_ = true;
            step.phrases.push_back(say(oracle::kPairFound, {{"word", word(value)}}));
        } else {
            flipBack_ = Pair{open_, pos};
            step.phrases.push_back(say(oracle::kMissed, {{"first", oracle::halfOf(first)},
                                                         {"second", oracle::halfOf(value)}}));
        }
        // A turn counts when it closes, whether it found a pair or missed.
        turns_ += 1;
        open_ = -1;
        step.phrases.push_back(say(oracle::kCounterName, {{"caption", turns_}}));
        // The comment's words are the rules' own choice; that it is said, and last, is held here.
        step.phrases.push_back(shown.comment);
        if (shown.comment.empty()) {
            faults_.push_back("a closed turn left no comment");
        }
    }
    return compare(step, shown);
}

std::vector<std::string> Judge::tick(int timer, const Shown& shown) {
    Step step;
    // A tick is refused after the end or when nothing is waiting for that timer (0 waits on
    // flipBack_, 1 on removal_).
    if (ended_ || (timer == 0 && !flipBack_) || (timer == 1 && !removal_)) {
        step.refused = true;
    } else if (timer == 0) {
        up_[flipBack_->first] = up_[flipBack_->second] = false;
        flipBack_.reset();
    } else {
        takeOff(*removal_, step);
    }
    return compare(step, shown);
}

std::vector<std::string> Judge::retire(const Shown& shown) {
    Step step;
    if (ended_) {
        step.refused = true;
    } else {
        // The board stays as it was (a found pair with its word too), but nothing waits any more.
        ended_ = true;
        flipBack_.reset();
        removal_.reset();
        step.message = kRetired;
    }
    return compare(step, shown);
}

std::vector<std::string> Judge::close(const Shown& shown) {
    Step step;
    // Closing the window ends the game with no words and no message; it is refused only when the
    // game was already over.
    step.refused = ended_;
    ended_ = true;
    flipBack_.reset();
    removal_.reset();
    return compare(step, shown);
}

void Judge::takeOff(Pair pair, Step& step) {
    removal_.reset();
    reveal_ = false;
    onBoard_[pair.first] = onBoard_[pair.second] = false;
    // Either value of the pair names the same word; for 2 and 7, upper is 7 and wordOf gives 2.
    const int upper = std::max(value_[pair.first], value_[pair.second]);
    const std::size_t w = static_cast<std::size_t>(oracle::wordOf(upper));
    if (wordsFound_[w]) {
        faults_.push_back("the pair of " + word(upper) + " left the board twice");
    }
    wordsFound_[w] = true;
    pairs_ += 1;
    step.phrases.push_back(say(oracle::kPairRemoved, {{"a", oracle::cardNumber(pair.first)},
                                                      {"b", oracle::cardNumber(pair.second)}}));
    // With five words, the fifth pair removed clears all ten cards.
    if (pairs_ == 5) {
        ended_ = true;
        step.message = kCompleted;
    }
}

int Judge::turnUp(int pos, const Shown& shown) {
    up_[pos] = true;
    const int value = shown.face[pos];
    if (value < 0 || value >= kCards) {
        faults_.push_back("card " + std::to_string(pos) + " was picked and shows no face");
        // Falls back to the face already learnt, or to 0, so the model can go on after the fault
        // is noted.
        return value_[pos] >= 0 ? value_[pos] : 0;
    }
    if (value_[pos] >= 0 && value_[pos] != value) {
        faults_.push_back("card " + std::to_string(pos) + " changed its face within a deal");
    }
    // Ten cards carry ten distinct values, so a value learnt on two positions means the faces were
    // dealt wrong.
    for (int other = 0; other < kCards; ++other) {
        if (other != pos && value_[other] == value) {
            faults_.push_back("cards " + std::to_string(other) + " and " + std::to_string(pos) +
                              " show the same face");
        }
    }
    value_[pos] = value;
    return value;
}

std::vector<std::string> Judge::compare(const Step& step, const Shown& shown) {
    // Draining faults_ makes each event report the model's faults only once.
    std::vector<std::string> faults = std::exchange(faults_, {});
    faults.insert(faults.end(), shown.faults.begin(), shown.faults.end());
    const auto fault = [&faults](std::string text) { faults.push_back(std::move(text)); };

    if (step.refused && !shown.calls.empty()) {
        fault("an event no game allows reached the board: " + shown.calls.front());
    }
    // The counter equals the turns closed.
    const std::string counter = turns_ == 0 ? "" : std::to_string(turns_);
    // Before the first closed turn the counter must be empty; after three it must read "3".
    if (shown.counter != counter) {
        fault("the counter shows \"" + shown.counter + "\" after " + std::to_string(turns_) +
              " turns");
    }
    // A pair leaves once, and no card is both removed and shown (face up or back).
    for (int pos = 0; pos < kCards; ++pos) {
        const std::string card = "card " + std::to_string(pos);
        if (shown.visible[pos] != onBoard_[pos]) {
            fault(card + (onBoard_[pos] ? " left the board" : " is still on the board"));
        } else if (onBoard_[pos] && (shown.face[pos] >= 0) != up_[pos]) {
            fault(card + (up_[pos] ? " shows its back" : " shows its face"));
        }
    }
    // Finds the first card on the board in ring order; with cards 0 and 1 removed it is kRing[2],
    // 2, and it is -1 once every card is gone.
    int first = -1;
    for (const int pos : oracle::kRing) {
        if (onBoard_[pos]) {
            first = pos;
            break;
        }
    }
    if (shown.firstOnBoard != first) {
        fault("Tab would go from the button to card " + std::to_string(shown.firstOnBoard) +
              ", not " + std::to_string(first));
    }
    // timer[0] must run exactly while a miss waits, and timer[1] exactly while a pair waits.
    const std::array<bool, 2> running{flipBack_.has_value(), removal_.has_value()};
    if (shown.timer != running) {
        fault("a timer runs that nothing waits for, or one that something waits for is stopped");
    }
    if (shown.reveal[0] != reveal_ || shown.reveal[1] != reveal_) {
        fault(reveal_ ? "the found pair's word is not shown" : "the reveal shows without a pair");
    }
    // The end comes at the fifth pair or at a retire, with its message, and nothing after it.
    if (shown.ended != ended_) {
        fault(ended_ ? "the game did not end" : "the game ended with pairs on the board");
    }
    // At most one message box is expected, and only in the event that ended the game.
    const std::vector<std::string> messages =
        step.message.empty() ? std::vector<std::string>{} : std::vector{step.message};
    if (shown.messages != messages) {
        fault("the messages shown differ from the end the game came to");
    }
    // Every announcement matches what changed; nothing is said once the game is over.
    std::vector<std::string> said;
    // After the end nothing may be said, not even the fifth pair's removal; an event's phrases
    // otherwise form one announcement.
    if (!ended_ && !step.phrases.empty()) {
        said.push_back(joined(step.phrases));
    }
    if (shown.said != said) {
        fault("said \"" + joined(shown.said) + "\" where \"" + joined(said) + "\" happened");
    }
    return faults;
}

}  // namespace vesk::fuzz
