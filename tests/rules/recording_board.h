// A Board that keeps what the window would show and a log of every call (operations and
// notifications alike) as short text lines, so a test can state an expected sequence in a few
// lines and a failure tells the whole story.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rules/board.h"
#include "rules/game.h"

namespace vesk::testing {

class RecordingBoard : public Board {
  public:
    static constexpr int kBack = -1;

    // What the elements show, starting as the window's element table leaves them.
    std::array<int, kCardCount> face{kBack, kBack, kBack, kBack, kBack,
                                     kBack, kBack, kBack, kBack, kBack};
    std::array<bool, kCardCount> visible{true, true, true, true, true,
                                         true, true, true, true, true};
    std::array<int, 2> revealFace{kBack, kBack};
    std::array<bool, 2> revealVisible{false, false};
    std::array<std::string, 2> caption;         // Label1, Label3
    std::array<bool, 2> timerOn{false, false};  // tmrReverse, tmrErase
    std::vector<std::string> messages;
    bool ended = false;
    int callsAfterEnd = 0;
    int seeds = 0;
    int draws = 0;

    std::vector<std::string> log;

    // Where the random numbers come from; a scripted list by default (cycled), empty = 0.
    std::function<float()> random;

    void script(std::initializer_list<float> values) {
        std::vector<float> v(values);
        random = [v, i = std::size_t{0}]() mutable { return v[i++ % v.size()]; };
    }

    // The log since the last call, then cleared.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    const std::string& label(LabelId id) const { return caption[static_cast<int>(id)]; }
    bool timer(TimerId id) const { return timerOn[static_cast<int>(id)]; }

    void showFace(int pos, int value) override {
        note("face " + std::to_string(pos) + " <- " + std::to_string(value));
        face.at(pos) = value;
    }
    void showBack(int pos) override {
        note("back " + std::to_string(pos));
        face.at(pos) = kBack;
    }
    void setCardVisible(int pos, bool on) override {
        note((on ? "show " : "hide ") + std::to_string(pos));
        visible.at(pos) = on;
    }
    void showReveal(RevealId half, int value) override {
        note(std::string(name(half)) + " <- " + std::to_string(value));
        revealFace.at(static_cast<int>(half)) = value;
    }
    void setRevealVisible(RevealId half, bool on) override {
        note(std::string(name(half)) + (on ? " on" : " off"));
        revealVisible.at(static_cast<int>(half)) = on;
    }
    void setCaption(LabelId id, std::string_view text) override {
        note(std::string("caption ") + (id == LabelId::Label1 ? "Label1" : "Label3") + " \"" +
             std::string(text) + "\"");
        caption.at(static_cast<int>(id)) = std::string(text);
    }
    void setTimerEnabled(TimerId id, bool on) override {
        note(std::string(id == TimerId::tmrReverse ? "tmrReverse" : "tmrErase") +
             (on ? " on" : " off"));
        timerOn.at(static_cast<int>(id)) = on;
    }
    void showMessage(std::string_view text) override {
        note("message \"" + std::string(text) + "\"");
        messages.emplace_back(text);
    }
    void endProgram() override {
        note("end");
        ended = true;
    }
    void seedRandom() override {
        note("seed");
        ++seeds;
    }
    float nextRandom() override {
        if (ended) {
            ++callsAfterEnd;
        }
        ++draws;
        return random ? random() : 0.0f;
    }

    // The notifications read "turn missed 2 6", "pair found 7/2", "pair removed 7 2 (7/2) after 3"
    // (cards 7 and 2, the word of values 7 and 2, after three turns).
    void turnMissed(int firstValue, int secondValue) override {
        note("turn missed " + std::to_string(firstValue) + " " + std::to_string(secondValue));
    }
    void pairFound(int upperValue, int lowerValue) override {
        note("pair found " + std::to_string(upperValue) + "/" + std::to_string(lowerValue));
    }
    void pairRemoved(int firstPos, int secondPos, int upperValue, int lowerValue,
                     int turns) override {
        note("pair removed " + std::to_string(firstPos) + " " + std::to_string(secondPos) + " (" +
             std::to_string(upperValue) + "/" + std::to_string(lowerValue) + ") after " +
             std::to_string(turns));
    }

  private:
    static const char* name(RevealId half) { return half == RevealId::imgUp ? "imgUp" : "imgDown"; }

    void note(std::string line) {
        if (ended) {
            ++callsAfterEnd;
        }
        log.push_back(std::move(line));
    }
};

// A dealt game whose cards are laid out as the ten digits of `deal` ("0123456789" is the
// unshuffled order), with the board's log cleared: what a test sees from its first pick on.
struct DealtGame {
    GameState state;
    RecordingBoard board;

    explicit DealtGame(std::string_view deal = "0123456789") {
        onLoad(state, board);
        for (int i = 0; i < kCardCount; ++i) {
            state.cards[i] = deal.at(i) - '0';
        }
        board.take();
    }

    void click(int pos) { onFaceClick(state, board, pos); }
    // Plays a short script: a digit clicks that card, 'r' fires tmrReverse, 'e' fires tmrErase
    // ("38r" picks card 3, then card 8, then lets the miss turn back).
    void clicks(std::string_view script) {
        for (char c : script) {
            if (c == 'r') {
                reverseTimer();
            } else if (c == 'e') {
                eraseTimer();
            } else {
                click(c - '0');
            }
        }
    }
    void reverseTimer() { onReverseTimer(state, board); }
    void eraseTimer() { onEraseTimer(state, board); }
    void retire() { onRetireClick(state, board); }
};

}  // namespace vesk::testing
