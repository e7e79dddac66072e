#include <functional>
#include <thread>

#include "game.h"
#include "player.h"

namespace vesk::storm {

// --- Ending ----------------------------------------------------------------------------------

std::vector<TopLevel> StormedGame::boxesMapped() {
    x_.pump(0ms);
    std::vector<TopLevel> boxes;
    const auto& mapped = x_.mapped();
    for (std::size_t i = mappedBefore_; i < mapped.size(); ++i) {
        if (mapped[i].window != window_) {
            boxes.push_back(mapped[i]);
        }
    }
    return boxes;
}

// A box that must come: the right one, alone, over the window, holding the program until
// Return dismisses it; then the program ends with status 0.
void StormedGame::expectBox(BoxKind kind, const std::string& why,
                            const std::function<void()>& whileUp) {
    const auto box = x_.waitForMessageBox(*program_, window_, kBoxTimeout);
    if (!box) {
        fail(why + " and no box came within " + std::to_string(kBoxTimeout.count()) + " ms");
    }
    if (box->title != kTitle || box->transientFor != window_) {
        fail("the box is titled \"" + box->title + "\" and is not over the game window");
    }
    const auto boxes = boxesMapped();
    if (boxes.size() != 1) {
        fail(std::to_string(boxes.size()) + " windows were mapped besides the game's");
    }
    if (!program_->running()) {
        fail("the program ended while its box was up");
    }
    if (kind == BoxKind::Completion) {
        // The box may be up before the window has drawn the last pair's removal.
        const auto deadline = Clock::now() + kStableTimeout;
        while (!reader_.allGone(grab())) {
            if (Clock::now() > deadline) {
                fail("cards are left on the board behind the closing box: " +
                     reader_.read(grab()).describe());
            }
            std::this_thread::sleep_for(20ms);
        }
    }
    if (whileUp) {
        whileUp();
    }
    // A window manager hands the keyboard to a new dialog; keep the pointer off it so that its
    // look does not depend on where the last click was.
    x_.moveMouse(x_.root(), 1020, 764);
    x_.focus(box->window);
    checkBoxLook(kind, box->window);
    x_.tapKey("Return");
    tally_.xEvents += 3;
    expectExit("its box was dismissed");
    if (boxesMapped().size() != 1) {
        fail("another window was mapped after the box");
    }
}

void StormedGame::checkBoxLook(BoxKind kind, WindowId box) {
    const auto deadline = Clock::now() + kStableTimeout;
    Image before = x_.grab(box);
    Image look;
    for (;;) {
        std::this_thread::sleep_for(60ms);
        look = x_.grab(box);
        if (look.width == before.width && look.height == before.height &&
            look.pixels == before.pixels) {
            break;
        }
        if (Clock::now() > deadline) {
            fail("the box never stopped changing");
        }
        before = look;
    }
    // The text, above the button: the button's look follows focus and activation.
    look.height = look.height * 2 / 5;
    look.pixels.resize(static_cast<std::size_t>(look.width * look.height));
    const auto alike = [](const Image& a, const Image& b) {
        if (a.width != b.width || a.height != b.height) {
            return false;
        }
        return meanDifference(a, 0, 0, b) < 1.0;
    };
    const BoxKind other = kind == BoxKind::Retire ? BoxKind::Completion : BoxKind::Retire;
    const char* name = kind == BoxKind::Retire ? "retire" : "closing";
    const auto firstOfKind = looks_.first.find(kind);
    if (firstOfKind == looks_.first.end()) {
        const auto firstOfOther = looks_.first.find(other);
        if (firstOfOther != looks_.first.end() && alike(look, firstOfOther->second)) {
            fail(std::string("the ") + name + " box looks like the other kind of box");
        }
        looks_.first.emplace(kind, look);
    } else if (!alike(look, firstOfKind->second)) {
        fail(std::string("this ") + name + " box does not look like the first one (" +
             std::to_string(look.width) + "x" + std::to_string(look.height) + " against " +
             std::to_string(firstOfKind->second.width) + "x" +
             std::to_string(firstOfKind->second.height) + ")");
    }
}

void StormedGame::expectExit(const std::string& after) {
    const auto status = program_->wait(kExitTimeout);
    if (!status) {
        fail("the program did not end within " + std::to_string(kExitTimeout.count()) +
             " ms after " + after);
    }
    if (!status->exitedWith(0)) {
        fail("after " + after + " the program " + status->describe());
    }
    note("ended: " + status->describe());
}

// While the box is up the window takes no input, and no timer of the game runs: for a while
// no second box may come, and the program must wait.
void StormedGame::watchBoxAlone(Millis watch) {
    const auto until = Clock::now() + watch;
    while (Clock::now() < until) {
        if (boxesMapped().size() > 1) {
            fail("a second box came while the first was up");
        }
        if (!program_->running()) {
            fail("the program ended while its box was up");
        }
        std::this_thread::sleep_for(20ms);
    }
}

// A card to hold the mouse button on while retiring: the partner of the open card if it is
// known, so that the release, should it get through, would find a pair.
Point StormedGame::cardToHold() {
    Hypothesis s;
    if (model_.agreed(s) && s.open >= 0 && s.waiting == Waiting::None &&
        judge_.known()[s.open] >= 0) {
        for (int pos = 0; pos < kCards; ++pos) {
            if (judge_.known()[pos] == partnerOf(judge_.known()[s.open])) {
                return inside(kCardRects[pos]);
            }
        }
    }
    const auto onBoard = positions(model_.possiblyOnBoard());
    return onBoard.empty() ? aimAway() : inside(kCardRects[oneOf(onBoard)]);
}

void StormedGame::focusTheButton() {
    if (model_.focusSurelyOnButton()) {
        return;
    }
    // At rest the frame has told the model where the focus is, so the Tabs needed are known.
    quietCheck();
    for (int i = 0; i <= kCards && !model_.focusSurelyOnButton(); ++i) {
        input_.focusKey(FocusKey::Tab, {"Tab", nullptr});
    }
    if (!model_.focusSurelyOnButton()) {
        fail("Tab did not bring the focus back to the retire button");
    }
}

Ending StormedGame::endBy(Ending ending) {
    input_.countAction();
    switch (ending) {
        case Ending::Space:
        case Ending::Return: {
            focusTheButton();
            const char* key = ending == Ending::Space ? "space" : "Return";
            const std::string why =
                ending == Ending::Space ? "space was pressed" : "Enter was pressed";
            const int variant = uniform(0, 9);
            if (variant < 2) {
                // With the mouse button held down on a card: its release comes while the box
                // is up and must not reach the card.
                input_.leftPress(cardToHold());
                note(std::string("key ") + key + " while the button is held");
                x_.tapKey(key);
                tally_.xEvents += 2;
                expectBox(BoxKind::Retire, why, [&] {
                    x_.releaseButton(1);
                    ++tally_.xEvents;
                    note("left release behind the box");
                    watchBoxAlone(kRemovalDelay + 300ms);
                });
            } else if (variant < 4) {
                // Twice in a row: the second press reaches the box, if anything.
                note(std::string("key ") + key + " twice");
                x_.tapKey(key);
                std::this_thread::sleep_for(Millis(uniform(0, 60)));
                x_.tapKey(key);
                tally_.xEvents += 4;
                expectOneBoxAfterTwoPresses(why);
            } else {
                note(std::string("key ") + key);
                x_.tapKey(key);
                tally_.xEvents += 2;
                expectBox(BoxKind::Retire, why);
            }
            break;
        }
        case Ending::ButtonClick: {
            const Point centre{kRetire.x + kRetire.w / 2, kRetire.y + kRetire.h / 2};
            if (chance(0.3)) {
                note("double-click on the retire button");
                x_.click(window_, centre.x, centre.y);
                x_.click(window_, centre.x, centre.y);
                tally_.xEvents += 5;
                expectOneBoxAfterTwoPresses("the retire button was double-clicked");
            } else {
                note("click on the retire button");
                x_.click(window_, centre.x, centre.y);
                tally_.xEvents += 3;
                expectBox(BoxKind::Retire, "the retire button was clicked");
            }
            break;
        }
        case Ending::CloseBox: {
            note("close box");
            x_.sendDeleteWindow(window_);
            ++tally_.xEvents;
            // The game ends silently: no box, whatever was pending.
            const auto deadline = Clock::now() + kExitTimeout;
            while (program_->running() && Clock::now() < deadline) {
                if (!boxesMapped().empty()) {
                    fail("a box was shown after the close box: \"" + boxesMapped().front().title +
                         "\"");
                }
                std::this_thread::sleep_for(10ms);
            }
            expectExit("the close box");
            if (!boxesMapped().empty()) {
                fail("a box was shown after the close box");
            }
            break;
        }
        case Ending::Completion:
            fail("the game cannot be ended at will by finding the last pair");
    }
    return ending;
}

// The retire box after the retire button was pressed twice in a row: one box, which the
// second press may already have dismissed (it is the box's default button that takes it),
// and never a second one. Dismissed at once, the box may be gone before its map is read: then a
// window that came and went unread stands for it.
void StormedGame::expectOneBoxAfterTwoPresses(const std::string& why) {
    const auto deadline = Clock::now() + kBoxTimeout;
    while (boxesMapped().empty()) {
        if (!program_->running()) {
            if (!boxesMapped().empty()) {
                break;  // its map was still to be read
            }
            if (x_.vanished() == vanishedBefore_ + 1) {
                note("the second press dismissed the box before its map was read");
                expectExit("its box was dismissed");
                return;
            }
            fail(why + " and the program ended without a box");
        }
        if (Clock::now() > deadline) {
            fail(why + " and no box came within " + std::to_string(kBoxTimeout.count()) + " ms");
        }
        std::this_thread::sleep_for(10ms);
    }
    // Time for the second press to land.
    const auto settled = Clock::now() + 500ms;
    while (program_->running() && Clock::now() < settled) {
        if (boxesMapped().size() > 1) {
            fail("a second box came: " + why);
        }
        std::this_thread::sleep_for(10ms);
    }
    if (program_->running()) {
        const auto box = x_.waitForMessageBox(*program_, window_, kBoxTimeout);
        if (!box) {
            fail("the box went away and the program did not end: " + why);
        }
        note("the box is still up: Return");
        x_.focus(box->window);
        x_.tapKey("Return");
        tally_.xEvents += 2;
    } else {
        note("the second press dismissed the box");
    }
    expectExit("its box was dismissed");
    if (boxesMapped().size() != 1) {
        fail(std::to_string(boxesMapped().size()) + " boxes came: " + why);
    }
}

// When the input so far may have found the last pair, no more input: the closing box must
// come if every way the game may stand has found it, and may come if some have.
std::optional<Ending> StormedGame::completionIfDue() {
    if (!model_.completionPossible()) {
        return std::nullopt;
    }
    const bool certain = model_.completionCertain();
    note(certain ? "the last pair is found: waiting for the closing box"
                 : "the last pair may be found: waiting for a box");
    const auto box = x_.waitForMessageBox(*program_, window_, certain ? kBoxTimeout : kQuiet + 3s);
    if (!box) {
        if (certain || !model_.keepCompleted(false)) {
            fail("the last pair was found and no closing box came within " +
                 std::to_string((certain ? kBoxTimeout : kQuiet + 3s).count()) + " ms");
        }
        return std::nullopt;
    }
    if (!model_.keepCompleted(true)) {
        fail("a box came although the game cannot be over");
    }
    expectBox(BoxKind::Completion, "the last pair was found");
    return Ending::Completion;
}

// Plays on to the last pair like a player who remembers every face seen, and quickly: the
// picks of a turn come together, without waiting for the last turn's delay. A turn is the
// partner of the open card, a pair known from earlier turns, or two cards not seen yet.
Ending StormedGame::playToTheEnd() {
    note("playing on to the end");
    int guesses = 0;
    for (int step = 0; step < 40; ++step) {
        const BoardView v = checkBoard();
        if (auto ended = completionIfDue()) {
            return *ended;
        }
        // The player goes by the likeliest state while the ways the game may stand differ
        // (a pick hidden under the reveal, a press that may have been a double-click); what
        // the picks then do is checked all the same. When they keep differing, it waits.
        Hypothesis s;
        if (model_.agreed(s)) {
            guesses = 0;
        } else if (++guesses <= 2) {
            s = likeliest(v);
        } else {
            quietCheck();
            continue;
        }
        const auto [first, second] = nextPicks(s);
        if (first < 0) {
            // Every card worth picking lies under the found pair shown large: let it go.
            waitForRemoval();
            continue;
        }
        if (chance(0.05)) {
            quietCheck();  // the turn before, left to its timer
        }
        pickCentre(first);
        if (second >= 0) {
            pickCentre(second);
            // Now and then one of the pair just found once more, before it has gone.
            if (judge_.known()[first] >= 0 &&
                judge_.known()[second] == partnerOf(judge_.known()[first]) &&
                model_.fewestCardsLeft() > 0 && chance(0.3)) {
                pickCentre(chance(0.5) ? first : second);
            }
        }
    }
    ++tally_.finisherGaveUp;
    gaveUp_ = true;
    note("the player gave up finding the pairs");
    return endBy(Ending::Space);
}

// The way the game may stand that agrees best with a board seen.
Hypothesis StormedGame::likeliest(const BoardView& v) const {
    const Hypothesis* best = nullptr;
    int bestScore = -1;
    for (const Hypothesis& h : model_.hypotheses()) {
        int score = 0;
        for (int pos = 0; pos < kCards; ++pos) {
            const bool waiting = h.waiting != Waiting::None && (pos == h.first || pos == h.second);
            Look expected = Look::Back;
            if ((h.gone & (1u << pos)) != 0) {
                expected = Look::Gone;
            } else if (waiting || pos == h.open) {
                expected = Look::Face;
            }
            const Look seen = v.cards[pos].look;
            score += seen == expected || (waiting && seen != Look::Other) ? 1 : 0;
        }
        if (score > bestScore) {
            bestScore = score;
            best = &h;
        }
    }
    return *best;
}

// Watches the board until the waiting removal is seen done, or comes to rest otherwise.
void StormedGame::waitForRemoval() {
    const auto deadline = Clock::now() + kQuiet;
    Hypothesis s;
    while (Clock::now() < deadline) {
        checkBoard();
        if (model_.agreed(s) && s.waiting != Waiting::Removal) {
            return;
        }
    }
    quietCheck();
}

void StormedGame::pickCentre(int pos) {
    const Rect& r = kCardRects[pos];
    input_.leftClick({r.x + r.w / 2, r.y + r.h / 2});
}

// The next turn of a remembering player: the partner of the open card if it is known, else
// a pair known from earlier turns, else cards not seen yet. While a found pair is shown, the
// cards under it cannot be reached. {-1, -1} if every candidate lies there.
std::pair<int, int> StormedGame::nextPicks(const Hypothesis& s) const {
    const bool revealMayShow = s.waiting == Waiting::Removal;
    std::uint16_t available = 0;
    for (int pos = 0; pos < kCards; ++pos) {
        const bool waiting = s.waiting != Waiting::None && (pos == s.first || pos == s.second);
        const bool underReveal =
            revealMayShow && kReveal.contains(kCardRects[pos].centreX(), kCardRects[pos].centreY());
        if ((s.gone & (1u << pos)) == 0 && !waiting && !underReveal && pos != s.open) {
            available |= static_cast<std::uint16_t>(1u << pos);
        }
    }
    const auto picks =
        vesk::player::nextPicks(judge_.known(), available, s.open, vesk::player::halvesOfOneWord);
    return {picks.first, picks.second};
}

}  // namespace vesk::storm
