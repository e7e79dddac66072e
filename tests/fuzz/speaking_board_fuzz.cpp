// The speaking board driven by arbitrary events, as a script on the page or a stray timer could
// make them: picks of any position (removed, face up, off the board), ticks of either timer,
// retires and new deals, in any order. Each byte of the input is one event; a deal's draws come
// from a small generator seeded by the first byte. After every event the judge (judge.h) holds
// what the recording display was shown and told to its own model of the game; a fault aborts.
//
// Built with libFuzzer (clang, the fuzz preset), and, for the committed corpus, with a plain
// main that replays each file (replay_main.cpp) in every build.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "judge.h"
#include "view/speaking_board.h"

namespace vesk::fuzz {
namespace {

// A front end that keeps what it was shown, for the judge.
class RecordingDisplay final : public Display {
  public:
    Shown shown;
    std::uint32_t seed = 1;

    // A new deal begins: the board it was left with stays, to be put back by the deal itself.
    void beginEvent(bool newDeal) {
        shown.calls.clear();
        shown.said.clear();
        shown.messages.clear();
        shown.faults.clear();
        if (newDeal) {
            shown.ended = false;
        }
        messageOpen_ = false;
    }

    void showFace(int pos, int value, std::string_view) override {
        note("face " + std::to_string(pos) + " " + std::to_string(value));
        if (!card(pos)) {
            return;
        }
        if (!shown.visible[pos]) {
            shown.faults.push_back("card " + std::to_string(pos) + " turned up off the board");
        }
        shown.face[pos] = value;
    }
    void showBack(int pos, std::string_view) override {
        note("back " + std::to_string(pos));
        if (card(pos)) {
            shown.face[pos] = -1;
        }
    }
    void setCardVisible(int pos, bool visible, std::string_view) override {
        note((visible ? "show " : "hide ") + std::to_string(pos));
        if (card(pos)) {
            shown.visible[pos] = visible;
        }
    }
    void showReveal(RevealId half, int value, std::string_view) override {
        note("reveal " + std::to_string(static_cast<int>(half)) + " " + std::to_string(value));
    }
    void clearReveal(RevealId half, std::string_view) override {
        note("clear reveal " + std::to_string(static_cast<int>(half)));
    }
    void setRevealVisible(RevealId half, bool visible) override {
        note("reveal " + std::to_string(static_cast<int>(half)) + (visible ? " on" : " off"));
        shown.reveal[static_cast<std::size_t>(half)] = visible;
    }
    void setCaption(LabelId label, std::string_view text, std::string_view) override {
        note("caption " + std::string(text));
        (label == LabelId::Label1 ? shown.counter : shown.comment) = std::string(text);
    }
    void setTimerEnabled(TimerId timer, bool enabled) override {
        note("timer " + std::to_string(static_cast<int>(timer)) + (enabled ? " on" : " off"));
        shown.timer[static_cast<std::size_t>(timer)] = enabled;
    }
    void showMessage(std::string_view text) override {
        note("message " + std::string(text));
        shown.messages.emplace_back(text);
        messageOpen_ = true;
    }
    void endProgram() override {
        if (shown.ended) {
            shown.faults.push_back("the program was ended twice");
        }
        shown.calls.emplace_back("end");
        shown.ended = true;
    }
    void seedRandom() override {}
    float nextRandom() override {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    }
    void announce(std::string_view text) override {
        note("say " + std::string(text));
        shown.said.emplace_back(text);
    }
    bool cardHasFocus(int pos) override { return pos == focused_; }
    void passFocus(int from, int to) override {
        note("focus " + std::to_string(from) + " " + std::to_string(to));
        if (from != focused_) {
            shown.faults.push_back("the focus was handed on from a card that did not have it");
        }
        if (to >= 0 && (to >= kCards || !shown.visible[to])) {
            shown.faults.push_back("the focus went to a card off the board");
        }
        focused_ = to;
    }
    // The keyboard's focus moves to card `pos` (or off the cards, -1), as a player's Tab would.
    void focus(int pos) { focused_ = pos >= 0 && pos < kCards && shown.visible[pos] ? pos : -1; }

  private:
    // Every call is written down; after the end, or behind the last message, none may come.
    void note(std::string line) {
        if (shown.ended || messageOpen_) {
            shown.faults.push_back("after the end: " + line);
        }
        shown.calls.push_back(std::move(line));
    }
    bool card(int pos) {
        if (pos >= 0 && pos < kCards) {
            return true;
        }
        shown.faults.push_back("position " + std::to_string(pos) + " handed to the front end");
        return false;
    }

    bool messageOpen_ = false;
    int focused_ = -1;
};

[[noreturn]] void fail(const std::string& event, const std::vector<std::string>& faults) {
    std::fprintf(stderr, "speaking board fault after %s:\n", event.c_str());
    for (const std::string& fault : faults) {
        std::fprintf(stderr, "  %s\n", fault.c_str());
    }
    std::abort();
}

}  // namespace
}  // namespace vesk::fuzz

// One game: the first byte seeds the deal, each byte after it is an event. The low three bits
// choose it: 0 to 3 a pick (of a position from -2 to 11 taken from the high bits), 4 a tick of
// tmrReverse, 5 of tmrErase, 6 a retire (when the high bits are 0), the window closed (when they
// are 31), or else the focus moved to the card they name, 7 a new deal.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vesk;
    using namespace vesk::fuzz;
    if (size == 0) {
        return 0;
    }
    RecordingDisplay display;
    display.seed = data[0] + 1u;
    display.shown.reset();
    SpeakingBoard board(display);
    Judge judge;
    board.load();
    display.shown.firstOnBoard = board.firstOnBoard();
    if (auto faults = judge.newDeal(display.shown); !faults.empty()) {
        fail("the first deal", faults);
    }
    for (std::size_t i = 1; i < size; ++i) {
        const int kind = data[i] & 7;
        const int high = data[i] >> 3;  // 0 to 31
        std::string event;
        std::function<std::vector<std::string>(const Shown&)> judged;
        display.beginEvent(kind == 7);
        switch (kind) {
            case 0:
            case 1:
            case 2:
            case 3: {
                const int pos = high % 14 - 2;
                event = "pick " + std::to_string(pos);
                board.pick(pos);
                judged = [&judge, pos](const Shown& shown) { return judge.pick(pos, shown); };
                break;
            }
            case 4:
            case 5: {
                event = kind == 4 ? "tick tmrReverse" : "tick tmrErase";
                board.timerFired(kind == 4 ? TimerId::tmrReverse : TimerId::tmrErase);
                judged = [&judge, kind](const Shown& shown) { return judge.tick(kind - 4, shown); };
                break;
            }
            case 6:
                if (high == 0) {
                    event = "retire";
                    board.retire();
                    judged = [&judge](const Shown& shown) { return judge.retire(shown); };
                } else if (high == 31) {
                    event = "window closed";
                    board.stop();
                    display.shown.ended = true;  // the window is gone
                    judged = [&judge](const Shown& shown) { return judge.close(shown); };
                } else {
                    display.focus(high - 1);
                }
                break;
            default:
                event = "new deal";
                board.newDeal();
                judged = [&judge](const Shown& shown) { return judge.newDeal(shown); };
                break;
        }
        if (judged) {
            display.shown.firstOnBoard = board.firstOnBoard();
            if (const auto faults = judged(display.shown); !faults.empty()) {
                fail("event " + std::to_string(i) + " (" + event + ")", faults);
            }
        }
    }
    return 0;
}
