// The rules in the browser: the page calls the five rule operations through the vesk_* entry
// points below, one per event, and the rules act on the page through PageBoard, which hands each
// Board operation to the page's own board (Module.board in page.js) together with what a screen
// reader is to be shown and told, worded here.

#include <emscripten/emscripten.h>

#include <string>

#include "rules/board.h"
#include "rules/game.h"
#include "view/element_table.h"
#include "view/phrases.h"

namespace {

using namespace vesk;

// clang-format off
EM_JS(void, pageShowCard, (int pos, int value, const char* name), {
    Module.board.showCard(pos, value, UTF8ToString(name));
});
EM_JS(void, pageSetCardVisible, (int pos, bool visible, const char* name), {
    Module.board.setCardVisible(pos, visible, UTF8ToString(name));
});
EM_JS(void, pageShowReveal, (const char* element, int value, const char* name), {
    Module.board.showReveal(UTF8ToString(element), value, UTF8ToString(name));
});
EM_JS(void, pageSetRevealVisible, (const char* element, bool visible), {
    Module.board.setRevealVisible(UTF8ToString(element), visible);
});
EM_JS(void, pageSetCaption, (const char* element, const char* text, const char* name), {
    Module.board.setCaption(UTF8ToString(element), UTF8ToString(text), UTF8ToString(name));
});
EM_JS(void, pageSetTimer, (int timer, bool enabled, int interval), {
    Module.board.setTimer(timer, enabled, interval);
});
EM_JS(void, pageShowMessage, (const char* text), {
    Module.board.showMessage(UTF8ToString(text));
});
EM_JS(void, pageEndProgram, (), {
    Module.board.endProgram();
});
EM_JS(void, pageAnnounce, (const char* text), {
    Module.board.announce(UTF8ToString(text));
});
// A number in [0, 1) with 24 bits, which a float holds exactly: Math.random() rounded to a float
// could come out as 1.
EM_JS(float, pageRandom, (), {
    return Math.floor(Math.random() * 16777216) / 16777216;
});
// clang-format on

// The face a card shows: -1 for the back.
constexpr int kBack = -1;

class PageBoard : public Board {
  public:
    void showFace(int pos, int value) override {
        pageShowCard(pos, value, phrases::cardFaceUp(pos, value).c_str());
        announcement.add(phrases::turnedUp(pos, value));
    }
    // Not announced: the miss was, half a second ago.
    void showBack(int pos) override {
        pageShowCard(pos, kBack, phrases::cardFaceDown(pos).c_str());
    }
    void setCardVisible(int pos, bool visible) override {
        pageSetCardVisible(
            pos, visible,
            (visible ? phrases::cardFaceDown(pos) : phrases::cardRemoved(pos)).c_str());
    }
    void showReveal(RevealId half, int value) override {
        pageShowReveal(name(half), value, phrases::revealWithFace(value).c_str());
    }
    void setRevealVisible(RevealId half, bool visible) override {
        pageSetRevealVisible(name(half), visible);
    }
    void setCaption(LabelId label, std::string_view text) override {
        const std::string caption(text);
        const std::string accessible =
            label == LabelId::Label1 ? phrases::counter(text) : phrases::comment(text);
        pageSetCaption(label == LabelId::Label1 ? "Label1" : "Label3", caption.c_str(),
                       accessible.c_str());
        if (!caption.empty()) {
            announcement.add(label == LabelId::Label1 ? accessible : caption);
        }
    }
    void setTimerEnabled(TimerId timer, bool enabled) override {
        pageSetTimer(static_cast<int>(timer), enabled, element(timer).interval);
    }
    // The box is read as an alert; nothing is announced behind it.
    void showMessage(std::string_view text) override {
        announcement.discard();
        pageShowMessage(std::string(text).c_str());
    }
    void endProgram() override {
        ended = true;
        pageEndProgram();
    }
    void seedRandom() override {}  // the browser seeds its own
    float nextRandom() override { return pageRandom(); }
    void turnMissed(int firstValue, int secondValue) override {
        announcement.add(phrases::missed(firstValue, secondValue));
    }
    void pairFound(int upperValue, int lowerValue) override {
        announcement.add(phrases::pairFound(upperValue, lowerValue));
    }
    void pairRemoved(int firstPos, int secondPos, int upperValue, int lowerValue,
                     int turns) override {
        announcement.add(phrases::pairRemoved(firstPos, secondPos, upperValue, lowerValue, turns));
    }

    phrases::Announcement announcement;
    bool ended = false;

  private:
    static const char* name(RevealId half) { return half == RevealId::imgUp ? "imgUp" : "imgDown"; }
};

GameState state;
PageBoard board;

// Runs one rule operation unless the game is over, then says what it changed.
template <typename Op>
void deliver(Op op) {
    if (board.ended) {
        return;
    }
    op();
    if (!board.ended && !board.announcement.empty()) {
        pageAnnounce(board.announcement.take().c_str());
    }
}

}  // namespace

extern "C" {

// A new deal: the page has put every element back as the window starts.
EMSCRIPTEN_KEEPALIVE void vesk_new_game() {
    state = GameState{};
    board.ended = false;
    board.announcement.discard();
    onLoad(state, board);
    board.announcement.discard();  // the deal is what everyone sees at start, not news
}

EMSCRIPTEN_KEEPALIVE void vesk_face_click(int pos) {
    if (pos >= 0 && pos < kCardCount) {
        deliver([pos] { onFaceClick(state, board, pos); });
    }
}

// `timer` as the page was handed it with the timer: 0 tmrReverse, 1 tmrErase.
EMSCRIPTEN_KEEPALIVE void vesk_timer(int timer) {
    if (timer == static_cast<int>(TimerId::tmrReverse)) {
        deliver([] { onReverseTimer(state, board); });
    } else if (timer == static_cast<int>(TimerId::tmrErase)) {
        deliver([] { onEraseTimer(state, board); });
    }
}

EMSCRIPTEN_KEEPALIVE void vesk_retire_click() {
    deliver([] { onRetireClick(state, board); });
}

EMSCRIPTEN_KEEPALIVE int vesk_ended() {
    return board.ended ? 1 : 0;
}

// The card still on the board after card `from` in `direction` (+1 clockwise, -1 the other way)
// round the ring; bit i of `onBoardMask` is set while card i is on the board. -1 when none is.
EMSCRIPTEN_KEEPALIVE int vesk_next_card(int from, int direction, int onBoardMask) {
    if (from < 0 || from >= kCardCount || (direction != 1 && direction != -1)) {
        return -1;
    }
    return nextCardOnBoard(from, direction,
                           [onBoardMask](int i) { return (onBoardMask >> i) & 1; });
}

}  // extern "C"
