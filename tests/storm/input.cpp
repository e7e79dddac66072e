/*
 * Sends X pointer and key input to the game window and keeps the model told of every left press,
 * release, focus move and key pick. Each pointer move widens the reach of the last recorded press.
 * Each left press then judges itself against that record, by button, reach, wheel use and timing,
 * as ending a double-click, maybe ending one, or not. Clicks, double-clicks, held presses and
 * drags are built from press and release pairs and count as one action each. lastInput_ is set
 * after every send, so callers can time quiet periods from it.
 */
#include "input.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace vesk::storm {

// --- Input -----------------------------------------------------------------------------------

void Input::movePointer(Point p) {
    x_.moveMouse(window_, p.x, p.y);
    ++tally_.xEvents;
    // Reach is the largest single-axis distance from the recorded press over all moves since, and
    // it never shrinks: a press at (10,10), then moves to (13,18) and (11,11), leaves reach 8.
    if (last_.valid) {
        last_.reach =
            std::max(last_.reach, std::max(std::abs(p.x - last_.at.x), std::abs(p.y - last_.at.y)));
    }
    pointer_ = p;
}

void Input::leftPress(Point p) {
    movePointer(p);
    const auto from = Clock::now();
    x_.pressButton(1);
    const auto until = Clock::now();
    lastInput_ = until;
    ++tally_.xEvents;
    DoubleClick reading = DoubleClick::No;
    // A press can end a double-click only after a left press whose pointer stayed within
    // kDoubleClickReach and whose send ended less than kSurelySingle before this one began.
    if (last_.valid && last_.button == 1 && last_.reach <= kDoubleClickReach &&
        from - last_.sentUntil < kSurelySingle) {
        // Yes needs no movement at all, a previous press that did not itself end a double-click,
        // no wheel since, and this send ending within kSurelyDouble of the previous start;
        // anything between is Maybe.
        const bool surely = last_.reach == 0 && last_.reading == DoubleClick::No &&
                            !last_.wheelSince && until - last_.sentFrom < kSurelyDouble;
        reading = surely ? DoubleClick::Yes : DoubleClick::Maybe;
    }
    // The fresh record starts with zero reach and no wheel seen.
    last_ = LastPress{true, 1, p, from, until, reading, 0, false};
    lastLeftPress_ = p;
    model_.leftPress(p.x, p.y, reading);
    note_("  left press " + show(p) +
          (reading == DoubleClick::Yes     ? " (ends a double-click)"
           : reading == DoubleClick::Maybe ? " (may end a double-click)"
                                           : ""));
}

void Input::leftRelease(Point p) {
    // A release at the pointer's own spot sends no motion event and adds nothing to the tally.
    if (p.x != pointer_.x || p.y != pointer_.y) {
        movePointer(p);
    }
    x_.releaseButton(1);
    lastInput_ = Clock::now();
    ++tally_.xEvents;
    model_.leftRelease(p.x, p.y);
    tally_.mostWays = std::max(tally_.mostWays, model_.hypotheses().size());
    note_("  left release " + show(p) + " -> " + std::to_string(model_.hypotheses().size()) +
          " way(s)");
}

void Input::leftClick(Point p) {
    ++actions_;
    leftPress(p);
    leftRelease(p);
}

void Input::doubleClick(Point p) {
    ++actions_;
    note_("  double-click:");
    leftPress(p);
    leftRelease(p);
    leftPress(p);
    leftRelease(p);
}

void Input::holdClick(Point p, Millis held) {
    ++actions_;
    note_("  press held " + std::to_string(held.count()) + " ms:");
    leftPress(p);
    std::this_thread::sleep_for(held);
    leftRelease(p);
}

void Input::drag(Point from, Point to) {
    ++actions_;
    note_("  drag:");
    leftPress(from);
    // The midpoint move raises the press's reach, so a drag is never taken for a still click.
    const Point middle{(from.x + to.x) / 2, (from.y + to.y) / 2};
    movePointer(middle);
    leftRelease(to);
}

// The middle or right button, or the wheel (buttons 4 and 5): none of them picks.
void Input::otherButton(unsigned button, Point p) {
    ++actions_;
    movePointer(p);
    const auto from = Clock::now();
    x_.pressButton(button);
    x_.releaseButton(button);
    lastInput_ = Clock::now();
    tally_.xEvents += 2;
    // Middle and right presses replace the record, so the next left press reads as single; wheel
    // buttons keep it and only mark wheelSince, which turns a would-be Yes into Maybe.
    if (button <= 3) {
        last_ = LastPress{true, button, p, from, Clock::now(), DoubleClick::No, 0, false};
    } else {
        last_.wheelSince = true;
    }
    note_("  button " + std::to_string(button) + " at " + show(p));
}

void Input::key(const KeyChord& key) {
    ++actions_;
    if (key.modifier != nullptr) {
        x_.pressKey(Display::keysym(key.modifier));
    }
    x_.tapKey(key.name);
    if (key.modifier != nullptr) {
        x_.releaseKey(Display::keysym(key.modifier));
    }
    lastInput_ = Clock::now();
    // A key's press and release are two events, and a modifier's press and release add two more.
    tally_.xEvents += key.modifier != nullptr ? 4 : 2;
    note_(std::string("  key ") + (key.modifier ? std::string(key.modifier) + "+" : "") + key.name);
}

void Input::focusKey(FocusKey key, const KeyChord& chord) {
    this->key(chord);
    model_.moveFocus(key);
}

void Input::pickKey(const char* name) {
    key({name, nullptr});
    model_.pressFocused();
}

}  // namespace vesk::storm
