// The rules in the browser: the page hands the game its events through the vesk_* entry points
// below, and the speaking board hands each of the rules' operations, with its words, to the page's
// own board (Module.board in page.js), which only shows them.

#include <emscripten/emscripten.h>

#include <string>

#include "rules/board.h"
#include "view/element_table.h"
#include "view/speaking_board.h"
#include "web/page_ids.h"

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
EM_JS(void, pageClearReveal, (const char* element, const char* name), {
    Module.board.clearReveal(UTF8ToString(element), UTF8ToString(name));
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
EM_JS(bool, pageCardHasFocus, (int pos), {
    return Module.board.cardHasFocus(pos);
});
EM_JS(void, pagePassFocus, (int from, int to), {
    Module.board.passFocus(from, to);
});
// A number in [0, 1) with 24 bits, which a float holds exactly: Math.random() rounded to a float
// could come out as 1.
EM_JS(float, pageRandom, (), {
    return Math.floor(Math.random() * 16777216) / 16777216;
});
// clang-format on

// The face a card shows: -1 for the back.
constexpr int kBack = -1;

// The page's id of an element the rules address.
std::string idOf(RevealId half) {
    return pageId(element(roleOf(half)));
}
std::string idOf(LabelId label) {
    return pageId(element(roleOf(label)));
}

// Shows on the page what the speaking board hands it.
class PageDisplay final : public Display {
  public:
    void showFace(int pos, int value, std::string_view name) override {
        pageShowCard(pos, value, std::string(name).c_str());
    }
    void showBack(int pos, std::string_view name) override {
        pageShowCard(pos, kBack, std::string(name).c_str());
    }
    void setCardVisible(int pos, bool visible, std::string_view name) override {
        pageSetCardVisible(pos, visible, std::string(name).c_str());
    }
    void showReveal(RevealId half, int value, std::string_view name) override {
        pageShowReveal(idOf(half).c_str(), value, std::string(name).c_str());
    }
    void clearReveal(RevealId half, std::string_view name) override {
        pageClearReveal(idOf(half).c_str(), std::string(name).c_str());
    }
    void setRevealVisible(RevealId half, bool visible) override {
        pageSetRevealVisible(idOf(half).c_str(), visible);
    }
    void setCaption(LabelId label, std::string_view text, std::string_view name) override {
        pageSetCaption(idOf(label).c_str(), std::string(text).c_str(), std::string(name).c_str());
    }
    void setTimerEnabled(TimerId timer, bool enabled) override {
        pageSetTimer(static_cast<int>(timer), enabled, element(timer).interval);
    }
    void showMessage(std::string_view text) override { pageShowMessage(std::string(text).c_str()); }
    void endProgram() override { pageEndProgram(); }
    void seedRandom() override {}  // the browser seeds its own
    float nextRandom() override { return pageRandom(); }
    void announce(std::string_view text) override { pageAnnounce(std::string(text).c_str()); }
    bool cardHasFocus(int pos) override { return pageCardHasFocus(pos); }
    void passFocus(int from, int to) override { pagePassFocus(from, to); }
};

PageDisplay display;
SpeakingBoard game(display);

}  // namespace

extern "C" {

// The first deal, on the board as the page was written.
EMSCRIPTEN_KEEPALIVE void vesk_start() {
    game.load();
}

// Another deal once a game is over, on a board put back as the window starts.
EMSCRIPTEN_KEEPALIVE void vesk_new_game() {
    game.newDeal();
}

EMSCRIPTEN_KEEPALIVE void vesk_face_click(int pos) {
    game.pick(pos);
}

// `timer` as the page was handed it with the timer: 0 tmrReverse, 1 tmrErase.
EMSCRIPTEN_KEEPALIVE void vesk_timer(int timer) {
    if (timer == static_cast<int>(TimerId::tmrReverse)) {
        game.timerFired(TimerId::tmrReverse);
    } else if (timer == static_cast<int>(TimerId::tmrErase)) {
        game.timerFired(TimerId::tmrErase);
    }
}

EMSCRIPTEN_KEEPALIVE void vesk_retire_click() {
    game.retire();
}

// 1 once the game is over (its last message has been shown) until a new deal, else 0.
EMSCRIPTEN_KEEPALIVE int vesk_ended() {
    return game.ended() ? 1 : 0;
}

// The first card still on the board round the ring, where Tab goes from the button; -1 when none
// is.
EMSCRIPTEN_KEEPALIVE int vesk_first_card() {
    return game.firstOnBoard();
}

// The card still on the board after card `from` in `direction` (+1 clockwise, -1 the other way)
// round the ring; -1 when none is.
EMSCRIPTEN_KEEPALIVE int vesk_next_card(int from, int direction) {
    if (from < 0 || from >= kCardCount || (direction != 1 && direction != -1)) {
        return -1;
    }
    return game.nextOnBoard(from, direction);
}

}  // extern "C"
