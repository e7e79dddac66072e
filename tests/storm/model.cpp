/*
 * Keeps every state the game may be in after the storm's input as a sorted set of Hypothesis
 * values with no duplicates, so that a board read off the screen is checked against all orders of
 * input and timers at once. Each input method (leftPress, leftRelease, moveFocus, pressFocused)
 * first lets pending timers fire or not, then applies the game's rules to every hypothesis. A
 * hypothesis splits in two where a double-click or an unknown match leaves the outcome open. The
 * faces seen so far are kept in knowledge_, set by learn, which drops hypotheses whose assumed
 * matches no deal can fit. sawGone, settleTo, keepCompleted and keepFocus narrow the set by what
 * the screen shows; when nothing fits they return false and leave the set as it was, so it never
 * empties, which agreed relies on.
 */
#include "model.h"

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <utility>

namespace vesk::storm {

namespace {

// One bit per card position, so a std::uint16_t holds a set of positions; a position of 16 or more
// would be lost in the cast.
std::uint16_t cardBit(int pos) {
    return static_cast<std::uint16_t>(1u << pos);
}

bool isGone(const Hypothesis& h, int pos) {
    return (h.gone & cardBit(pos)) != 0;
}

// The two cards of a matched pair still shown large: they are not yet in gone, but cardsLeft and
// sawGone already count them as removed.
std::uint16_t waitingRemoval(const Hypothesis& h) {
    return h.waiting == Waiting::Removal
               ? static_cast<std::uint16_t>(cardBit(h.first) | cardBit(h.second))
               : std::uint16_t{0};
}

// What a left press at (x, y) lands on: the reveal lies over the cards while it is shown, and
// removed cards are neither drawn nor clickable.
std::int8_t targetAt(const Hypothesis& h, int x, int y) {
    if (h.waiting == Waiting::Removal && kReveal.contains(x, y)) {
        return kOnReveal;
    }
    // A press in a gone card's place finds no card there, so it falls through to kOnNothing.
    for (int pos = 0; pos < kCards; ++pos) {
        if (kCardRects[pos].contains(x, y) && !isGone(h, pos)) {
            return static_cast<std::int8_t>(pos);
        }
    }
    return kOnNothing;
}

// The next card still on the board after ring place `from` (-1: before the first card, kCards:
// after the last) in the direction `step`, going round when `wrap`; kOnButton when there is none.
std::int8_t nextOnBoard(const Hypothesis& h, int from, int step, bool wrap) {
    // At most kCards steps visit each ring place once. With wrap, k == kCards lands back on from,
    // which the place != from test skips, so from place 3 stepping +1 tries 4..9 and then 0..2.
    // Without wrap the walk stops at the ring's end, so Tab past the last card reaches the button.
    for (int k = 1; k <= kCards; ++k) {
        int place = from + step * k;
        if (wrap) {
            place = (place % kCards + kCards) % kCards;
        } else if (place < 0 || place >= kCards) {
            break;
        }
        const int pos = kRing[static_cast<std::size_t>(place)];
        if (place != from && !isGone(h, pos)) {
            return static_cast<std::int8_t>(pos);
        }
    }
    return kOnButton;
}

std::int8_t focusAfter(const Hypothesis& h, FocusKey key) {
    const bool onButton = h.focus == kOnButton;
    switch (key) {
        case FocusKey::Tab:
            // From the button, Tab starts before place 0 and so finds the first card still on the
            // board; BackTab starts after the last place. From the button, Next and Previous act
            // as Tab and BackTab; from a card they go round the ring and give kOnButton only when
            // no other card is left.
            return nextOnBoard(h, onButton ? -1 : ringPlace(h.focus), +1, false);
        case FocusKey::BackTab:
            return nextOnBoard(h, onButton ? kCards : ringPlace(h.focus), -1, false);
        case FocusKey::Next:
            return onButton ? focusAfter(h, FocusKey::Tab)
                            : nextOnBoard(h, ringPlace(h.focus), +1, true);
        case FocusKey::Previous:
            return onButton ? focusAfter(h, FocusKey::BackTab)
                            : nextOnBoard(h, ringPlace(h.focus), -1, true);
    }
    return h.focus;
}

const char* waitingName(Waiting p) {
    switch (p) {
        case Waiting::None:
            break;
        case Waiting::FlipBack:
            return "flip-back";
        case Waiting::Removal:
            return "removal";
    }
    return "none";
}

}  // namespace

// The index of the unordered pair {i, j} in the triangle of pairs below the diagonal. For (5, 2)
// the order is swapped to (2, 5) and the bit is 5*4/2 + 2 = 12. With ten cards the highest index
// is 9*8/2 + 8 = 44, well within 64 bits.
std::uint64_t pairBit(int i, int j) {
    if (i > j) {
        std::swap(i, j);
    }
    return std::uint64_t{1} << (j * (j - 1) / 2 + i);
}

// A pair waiting for removal already counts as gone here, so a hypothesis showing the last pair
// has 0 cards left.
int Hypothesis::cardsLeft() const {
    return kCards - std::popcount(static_cast<unsigned>(gone | waitingRemoval(*this)));
}

std::string Hypothesis::describe() const {
    std::string text = "gone {";
    for (int pos = 0; pos < kCards; ++pos) {
        if (isGone(*this, pos)) {
            text += std::to_string(pos);
        }
    }
    text += "} open " + (open >= 0 ? std::to_string(open) : std::string("-"));
    if (waiting != Waiting::None) {
        text += std::string(", ") + waitingName(waiting) + " of " + std::to_string(first) + "/" +
                std::to_string(second) + " waiting";
    }
    if (completed) {
        text += ", completed";
    }
    if (focus != kOnButton) {
        text += ", focus on " + std::to_string(focus);
    }
    return text;
}

// Carries out the pending timer on h. A removal adds its pair to gone and may complete the game; a
// flip-back only needs waiting cleared. With nothing waiting, the call only clears first and
// second.
void resolveWaiting(Hypothesis& h) {
    if (h.waiting == Waiting::Removal) {
        h.gone |= waitingRemoval(h);
        h.completed = h.gone == kAllCards;
        if (h.focus != kOnButton && isGone(h, h.focus)) {
            // On to the next card round the ring; when the last pair has gone the closing box
            // takes the keyboard, and the focus behind it no longer matters.
            h.focus = h.completed ? kOnButton : nextOnBoard(h, ringPlace(h.focus), +1, true);
        }
    }
    h.waiting = Waiting::None;
    // Which cards the last turn picked no longer matters: hypotheses that differ only there are
    // one.
    h.first = -1;
    h.second = -1;
}

PossibleGames::PossibleGames() : hypotheses_{Hypothesis{}} {
    knowledge_.fill(-1);
}

// Sorting and then std::unique keeps one copy of each hypothesis, so states reached by different
// routes merge and the set does not keep growing. This rests on Hypothesis's ordering and
// equality.
void PossibleGames::replace(std::vector<Hypothesis> next) {
    std::sort(next.begin(), next.end());
    next.erase(std::unique(next.begin(), next.end()), next.end());
    hypotheses_ = std::move(next);
}

// Each hypothesis is kept as it is, and a copy with its timer carried out is added, because the
// storm cannot know whether a delay ran out before the next input. For example, a hypothesis
// waiting for a flip-back becomes two: one still waiting, and one with both faces down.
void PossibleGames::timersMayFire() {
    std::vector<Hypothesis> next = hypotheses_;
    for (const Hypothesis& h : hypotheses_) {
        if (h.waiting != Waiting::None && !h.completed) {
            Hypothesis fired = h;
            resolveWaiting(fired);
            next.push_back(fired);
        }
    }
    replace(std::move(next));
}

// Every timer has surely run out, so each hypothesis is resolved in place, and replace merges
// those that became equal.
void PossibleGames::timersFired() {
    for (Hypothesis& h : hypotheses_) {
        resolveWaiting(h);
    }
    replace(std::move(hypotheses_));
}

void PossibleGames::leftPress(int x, int y, DoubleClick doubleClick) {
    timersMayFire();
    std::vector<Hypothesis> next;
    for (Hypothesis h : hypotheses_) {
        // Behind the closing box the window takes no input.
        h.pressed = h.completed ? kOnNothing : targetAt(h, x, y);
        // DoubleClick::Yes keeps only the copy whose press ends a double-click and No only the
        // other; any other value keeps both.
        if (doubleClick != DoubleClick::Yes) {
            h.pressEndsDoubleClick = false;
            next.push_back(h);
        }
        if (doubleClick != DoubleClick::No) {
            h.pressEndsDoubleClick = true;
            next.push_back(h);
        }
    }
    replace(std::move(next));
}

void PossibleGames::leftRelease(int x, int y) {
    timersMayFire();
    std::vector<Hypothesis> next;
    for (Hypothesis h : hypotheses_) {
        const int target = h.pressed;
        const bool endsDoubleClick = h.pressEndsDoubleClick;
        // The press is cleared in every hypothesis, so a later release without a new press picks
        // nothing.
        h.pressed = kOnNothing;
        h.pressEndsDoubleClick = false;
        // A card picks on the release of a press made on it, if the pointer is still over it and
        // the card is still there; the second press of a double-click picks nothing.
        if (target >= 0 && !endsDoubleClick && !h.completed && !isGone(h, target) &&
            kCardRects[target].contains(x, y)) {
            pick(h, target, next);
        } else {
            next.push_back(h);
        }
    }
    replace(std::move(next));
}

void PossibleGames::moveFocus(FocusKey key) {
    timersMayFire();
    std::vector<Hypothesis> next;
    for (Hypothesis h : hypotheses_) {
        if (!h.completed) {
            const std::int8_t to = focusAfter(h, key);
            // An arrow with no other card left keeps the focus where it is; Tab always moves.
            if (to != kOnButton || key == FocusKey::Tab || key == FocusKey::BackTab ||
                h.focus == kOnButton) {
                h.focus = to;
            }
        }
        next.push_back(h);
    }
    replace(std::move(next));
}

// The focused card is picked as a click on it would be; hypotheses that are completed or have the
// focus on the button are kept unchanged.
void PossibleGames::pressFocused() {
    timersMayFire();
    std::vector<Hypothesis> next;
    for (const Hypothesis& h : hypotheses_) {
        if (h.completed || h.focus == kOnButton) {
            next.push_back(h);
        } else {
            pick(h, h.focus, next);
        }
    }
    replace(std::move(next));
}

// Completed hypotheses count for either answer, because the focus behind the closing box no longer
// matters.
bool PossibleGames::focusSurelyOnCard() const {
    return std::all_of(hypotheses_.begin(), hypotheses_.end(),
                       [](const Hypothesis& h) { return h.completed || h.focus != kOnButton; });
}

bool PossibleGames::focusSurelyOnButton() const {
    return std::all_of(hypotheses_.begin(), hypotheses_.end(),
                       [](const Hypothesis& h) { return h.completed || h.focus == kOnButton; });
}

// Keeps only the hypotheses whose focus is the framed place, and always the completed ones; with
// no match it returns false and leaves the set as it was.
bool PossibleGames::keepFocus(std::int8_t framed) {
    std::vector<Hypothesis> next;
    for (const Hypothesis& h : hypotheses_) {
        if (h.completed || h.focus == framed) {
            next.push_back(h);
        }
    }
    if (next.empty()) {
        return false;
    }
    replace(std::move(next));
    return true;
}

// The rules of a pick, on one hypothesis; a turn closed on cards whose match is unknown splits it.
void PossibleGames::pick(Hypothesis h, int pos, std::vector<Hypothesis>& out) const {
    // A pick first carries out what the last turn waits for.
    if (h.waiting == Waiting::FlipBack) {
        resolveWaiting(h);
    } else if (h.waiting == Waiting::Removal) {
        // Picking a card of the shown pair only carries out the removal: that card is then gone
        // and opens nothing.
        const bool pickedRemovedCard = pos == h.first || pos == h.second;
        resolveWaiting(h);
        if (h.completed || pickedRemovedCard) {
            out.push_back(h);
            return;
        }
    }
    // Once any pending turn is carried out, a pick with no card open opens this card, and picking
    // the open card again does nothing.
    if (h.open < 0) {
        h.open = static_cast<std::int8_t>(pos);
        out.push_back(h);
        return;
    }
    if (h.open == pos) {
        out.push_back(h);
        return;
    }
    // Two different cards close the turn. If knownMatch settles the outcome, only that branch is
    // kept; otherwise the hypothesis splits into a match waiting for removal and a miss waiting to
    // flip back, and each records its assumption in same or differ.
    h.first = h.open;
    h.second = static_cast<std::int8_t>(pos);
    h.open = -1;
    const int match = knownMatch(h, h.first, h.second);
    for (int outcome = 0; outcome <= 1; ++outcome) {
        if (match >= 0 && outcome != match) {
            continue;
        }
        Hypothesis turn = h;
        if (outcome == 1) {
            turn.same |= pairBit(h.first, h.second);
            turn.waiting = Waiting::Removal;
        } else {
            turn.differ |= pairBit(h.first, h.second);
            turn.waiting = Waiting::FlipBack;
        }
        out.push_back(turn);
    }
}

// Gives 1 for a match and 0 for a miss. It gives -1 when neither the faces seen nor this
// hypothesis's assumptions decide the pair.
int PossibleGames::knownMatch(const Hypothesis& h, int a, int b) const {
    const int va = knowledge_[a];
    const int vb = knowledge_[b];
    if (va >= 0 && vb >= 0) {
        return partnerOf(va) == vb ? 1 : 0;
    }
    if ((h.same & pairBit(a, b)) != 0) {
        return 1;
    }
    if ((h.differ & pairBit(a, b)) != 0) {
        return 0;
    }
    // A card whose partner is known to lie elsewhere does not match.
    for (int pos = 0; pos < kCards; ++pos) {
        if (pos == a || pos == b) {
            continue;
        }
        // For example, if card a shows face 3 and face 3's partner was seen at card 7, then a
        // cannot match any b other than 7. The same holds when a or b is assumed to match a third
        // card.
        if ((va >= 0 && knowledge_[pos] == partnerOf(va)) ||
            (vb >= 0 && knowledge_[pos] == partnerOf(vb)) ||
            (h.same & (pairBit(a, pos) | pairBit(b, pos))) != 0) {
            return 0;
        }
    }
    return -1;
}

// Whether some deal fits both the faces seen and the hypothesis's pair assumptions: the ten
// positions must split into five pairs, each pair the two halves of one word. A pair with a face
// seen has its other half fixed by that face; two seen faces belong together exactly when they are
// partners.
bool PossibleGames::consistent(const Hypothesis& h) const {
    // forced[i] holds the position card i must pair with, and -1 while it is free.
    std::array<int, kCards> forced;
    forced.fill(-1);
    // Fails when either card is already tied to another one, when both faces are seen and are not
    // partners, or when this hypothesis assumes the two differ.
    auto force = [&](int i, int j) {
        if ((forced[i] >= 0 && forced[i] != j) || (forced[j] >= 0 && forced[j] != i)) {
            return false;
        }
        if (knowledge_[i] >= 0 && knowledge_[j] >= 0 && partnerOf(knowledge_[i]) != knowledge_[j]) {
            return false;
        }
        forced[i] = j;
        forced[j] = i;
        return (h.differ & pairBit(i, j)) == 0;
    };
    // Maps a face to the place it was seen at, so a seen face can find its seen partner.
    std::array<int, kCards> positionOf;
    positionOf.fill(-1);
    for (int pos = 0; pos < kCards; ++pos) {
        if (knowledge_[pos] >= 0) {
            positionOf[knowledge_[pos]] = pos;
        }
    }
    for (int i = 0; i < kCards; ++i) {
        for (int j = i + 1; j < kCards; ++j) {
            if ((h.same & pairBit(i, j)) != 0 && !force(i, j)) {
                return false;
            }
        }
        if (knowledge_[i] >= 0) {
            const int other = positionOf[partnerOf(knowledge_[i])];
            if (other >= 0 && !force(i, other)) {
                return false;
            }
        }
    }
    // A seen face whose partner is unseen pairs with a card not seen either.
    auto mayPair = [&](int i, int j) {
        if ((h.differ & pairBit(i, j)) != 0) {
            return false;
        }
        if (forced[i] >= 0 || forced[j] >= 0) {
            return forced[i] == j;
        }
        return knowledge_[i] < 0 || knowledge_[j] < 0;
    };
    // Pairs the lowest free card with each allowed later free card and recurses on the rest,
    // backtracking on failure. From {0..9} it first tries 0 with 1, then pairs the lowest of
    // {2..9}, and so on until the mask is empty.
    std::function<bool(std::uint16_t)> split = [&](std::uint16_t free) {
        if (free == 0) {
            return true;
        }
        const int i = std::countr_zero(static_cast<unsigned>(free));
        const auto rest = static_cast<std::uint16_t>(free & ~cardBit(i));
        for (int j = i + 1; j < kCards; ++j) {
            if ((rest & cardBit(j)) != 0 && mayPair(i, j) &&
                split(static_cast<std::uint16_t>(rest & ~cardBit(j)))) {
                return true;
            }
        }
        return false;
    };
    return split(kAllCards);
}

bool PossibleGames::learn(const Knowledge& knowledge) {
    knowledge_ = knowledge;
    // What the faces seen say about two cards needs no assuming any more: hypotheses that differ
    // only there are one.
    std::uint64_t told = 0;
    for (int i = 0; i < kCards; ++i) {
        for (int j = i + 1; j < kCards; ++j) {
            if (knowledge_[i] >= 0 && knowledge_[j] >= 0) {
                told |= pairBit(i, j);
            }
        }
    }
    std::vector<Hypothesis> next;
    // Hypotheses are checked against the new faces before their assumptions are cleared, so an
    // assumption the faces contradict still rules its hypothesis out.
    for (Hypothesis h : hypotheses_) {
        if (consistent(h)) {
            h.same &= ~told;
            h.differ &= ~told;
            next.push_back(h);
        }
    }
    if (next.empty()) {
        return false;
    }
    replace(std::move(next));
    return true;
}

bool PossibleGames::sawGone(std::uint16_t gone) {
    std::vector<Hypothesis> next;
    for (Hypothesis h : hypotheses_) {
        // A card seen gone must be gone, or waiting for removal, in the hypothesis. For example,
        // gone = {1, 6} fits a hypothesis waiting to remove 1/6 with nothing yet in gone, and
        // because both cards are seen gone that removal is then carried out.
        if ((gone & ~(h.gone | waitingRemoval(h))) != 0) {
            continue;
        }
        // Removed cards never come back, so this is no picture of the past: the removal has been
        // carried out.
        if (h.waiting == Waiting::Removal && (gone & waitingRemoval(h)) == waitingRemoval(h)) {
            resolveWaiting(h);
        }
        next.push_back(h);
    }
    if (next.empty()) {
        return false;
    }
    replace(std::move(next));
    return true;
}

// After a quiet spell every timer has run out, so each hypothesis is resolved. Only those still in
// play whose gone cards and open card (-1 for none) equal what was seen are kept.
bool PossibleGames::settleTo(std::uint16_t gone, int open) {
    std::vector<Hypothesis> next;
    for (Hypothesis h : hypotheses_) {
        resolveWaiting(h);
        if (!h.completed && h.gone == gone && h.open == open) {
            next.push_back(h);
        }
    }
    if (next.empty()) {
        return false;
    }
    replace(std::move(next));
    return true;
}

bool PossibleGames::keepCompleted(bool completed) {
    std::vector<Hypothesis> next;
    for (Hypothesis h : hypotheses_) {
        resolveWaiting(h);
        if (h.completed == completed) {
            next.push_back(h);
        }
    }
    if (next.empty()) {
        return false;
    }
    replace(std::move(next));
    return true;
}

// A board fits when some hypothesis, with its timer carried out or not, matches it. The reveal
// must match a waiting removal, and each card read as Back, Face or Gone must be what that state
// shows, while Hidden places match anything. The frame must be on the focused card, or read as
// absent while that card is hidden. Completed hypotheses never fit.
bool PossibleGames::mayShow(const SeenBoard& board) const {
    for (const Hypothesis& h : hypotheses_) {
        if (h.completed) {
            continue;
        }
        for (int carriedOut = 0; carriedOut <= (h.waiting == Waiting::None ? 0 : 1); ++carriedOut) {
            Hypothesis now = h;
            if (carriedOut == 1) {
                resolveWaiting(now);
            }
            if (board.reveal != (now.waiting == Waiting::Removal)) {
                continue;
            }
            bool shows = true;
            for (int pos = 0; pos < kCards && shows; ++pos) {
                const bool waiting =
                    now.waiting != Waiting::None && (pos == now.first || pos == now.second);
                Seen expected = Seen::Back;
                if (isGone(now, pos)) {
                    expected = Seen::Gone;
                } else if (waiting || pos == now.open) {
                    expected = Seen::Face;
                }
                shows = board.cards[pos] == Seen::Hidden || board.cards[pos] == expected;
            }
            const bool frameHidden =
                now.focus != kOnButton && board.cards[now.focus] == Seen::Hidden;
            shows =
                shows && (board.framed == now.focus || (board.framed == kOnButton && frameHidden));
            if (shows) {
                return true;
            }
        }
    }
    return false;
}

// A hypothesis showing its last pair counts as completing, since nothing is left once that removal
// is carried out.
bool PossibleGames::completionPossible() const {
    return std::any_of(hypotheses_.begin(), hypotheses_.end(), [](const Hypothesis& h) {
        return h.completed || (h.waiting == Waiting::Removal && h.cardsLeft() == 0);
    });
}

bool PossibleGames::completionCertain() const {
    return std::all_of(hypotheses_.begin(), hypotheses_.end(), [](const Hypothesis& h) {
        return h.completed || (h.waiting == Waiting::Removal && h.cardsLeft() == 0);
    });
}

int PossibleGames::fewestCardsLeft() const {
    int fewest = kCards;
    for (const Hypothesis& h : hypotheses_) {
        fewest = std::min(fewest, h.completed ? 0 : h.cardsLeft());
    }
    return fewest;
}

// The union, over all hypotheses, of the cards not yet in gone; cards waiting for removal still
// count as on the board.
std::uint16_t PossibleGames::possiblyOnBoard() const {
    std::uint16_t on = 0;
    for (const Hypothesis& h : hypotheses_) {
        on |= static_cast<std::uint16_t>(~h.gone & kAllCards);
    }
    return on;
}

std::uint16_t PossibleGames::surelyGone() const {
    std::uint16_t gone = kAllCards;
    for (const Hypothesis& h : hypotheses_) {
        gone &= h.gone;
    }
    return gone;
}

// Copies the common state only when every hypothesis agrees on all but the pair assumptions and
// the press in progress; otherwise state is left untouched.
bool PossibleGames::agreed(Hypothesis& state) const {
    const Hypothesis& front = hypotheses_.front();
    for (const Hypothesis& h : hypotheses_) {
        if (h.gone != front.gone || h.open != front.open || h.waiting != front.waiting ||
            h.first != front.first || h.second != front.second || h.completed != front.completed ||
            h.focus != front.focus) {
            return false;
        }
    }
    state = front;
    return true;
}

// Lists at most limit hypotheses, marks the rest with an ellipsis, then gives the face seen at
// each place, with ? where it is unseen.
std::string PossibleGames::describe(std::size_t limit) const {
    std::string text = std::to_string(hypotheses_.size()) + " way(s) the game may stand:";
    for (std::size_t i = 0; i < hypotheses_.size() && i < limit; ++i) {
        text += "\n      " + hypotheses_[i].describe();
    }
    if (hypotheses_.size() > limit) {
        text += "\n      ...";
    }
    text += "\n    faces seen:";
    for (int pos = 0; pos < kCards; ++pos) {
        text += " " + std::to_string(pos) + "=" +
                (knowledge_[pos] >= 0 ? std::to_string(knowledge_[pos]) : std::string("?"));
    }
    return text;
}

}  // namespace vesk::storm
