#include <algorithm>
#include <thread>

#include "game.h"

namespace vesk::storm {

// --- Aiming ----------------------------------------------------------------------------------

Point StormedGame::inside(const Rect& r) {
    // Now and then right on the edge, where a pixel decides.
    if (chance(0.2)) {
        switch (uniform(0, 3)) {
            case 0:
                return {r.x, uniform(r.y, r.bottom() - 1)};
            case 1:
                return {r.right() - 1, uniform(r.y, r.bottom() - 1)};
            case 2:
                return {uniform(r.x, r.right() - 1), r.y};
            default:
                return {uniform(r.x, r.right() - 1), r.bottom() - 1};
        }
    }
    return {uniform(r.x, r.right() - 1), uniform(r.y, r.bottom() - 1)};
}

bool StormedGame::nearRetire(Point p) {
    const Rect around{kRetire.x - 3, kRetire.y - 3, kRetire.w + 6, kRetire.h + 6};
    return around.contains(p.x, p.y);
}

// How many picks a left press at `p` may make: one if it lands on a card that may still be
// on the board.
int StormedGame::picksAt(Point p) const {
    const std::uint16_t onBoard = model_.possiblyOnBoard();
    for (int pos = 0; pos < kCards; ++pos) {
        if ((onBoard & (1u << pos)) != 0 && kCardRects[pos].contains(p.x, p.y)) {
            return 1;
        }
    }
    return 0;
}

std::vector<int> StormedGame::positions(std::uint16_t mask) const {
    std::vector<int> list;
    for (int pos = 0; pos < kCards; ++pos) {
        if ((mask & (1u << pos)) != 0) {
            list.push_back(pos);
        }
    }
    return list;
}

// A point for a left press: on a card, on a removed card's place, on the reveal, on a label,
// on the bare window, anywhere; never on the retire button, which ends the game.
Point StormedGame::aim() {
    for (;;) {
        const int roll = uniform(0, 99);
        Point p;
        const auto onBoard = positions(model_.possiblyOnBoard());
        const auto gone = positions(model_.surelyGone());
        if (roll < 45 && !onBoard.empty()) {
            p = inside(kCardRects[oneOf(onBoard)]);
        } else if (roll < 60 && !gone.empty()) {
            p = inside(kCardRects[oneOf(gone)]);
        } else if (roll < 72) {
            p = inside(kReveal);
        } else if (roll < 84) {
            p = inside(oneOf(std::vector<Rect>{kLabel1, kLabel2, kLabel3}));
        } else {
            p = inside(Rect{0, 0, kClientWidth, kClientHeight});
        }
        if (!nearRetire(p)) {
            return p;
        }
    }
}

// A point where a press picks nothing.
Point StormedGame::aimAway() {
    for (;;) {
        const Point p = aim();
        if (picksAt(p) == 0) {
            return p;
        }
    }
}

// Two cards among `among` whose faces are known to be the halves of one word.
std::optional<std::pair<int, int>> StormedGame::knownPair(std::uint16_t among) {
    std::vector<std::pair<int, int>> pairs;
    for (int a = 0; a < kCards; ++a) {
        for (int b = 0; b < kCards; ++b) {
            if (judge_.known()[a] >= 0 && judge_.known()[b] == partnerOf(judge_.known()[a]) &&
                (among & (1u << a)) != 0 && (among & (1u << b)) != 0) {
                pairs.emplace_back(a, b);
            }
        }
    }
    if (pairs.empty()) {
        return std::nullopt;
    }
    return oneOf(pairs);
}

void StormedGame::pause() {
    const int roll = uniform(0, 99);
    Millis gap;
    if (roll < 78) {
        gap = Millis(uniform(0, 15));
    } else if (roll < 96) {
        gap = Millis(uniform(15, 100));
    } else {
        gap = Millis(uniform(100, 600));
    }
    std::this_thread::sleep_for(gap);
}

// --- A burst ---------------------------------------------------------------------------------

void StormedGame::focusKey() {
    struct Move {
        FocusKey key;
        KeyChord chord;
    };
    static const std::vector<Move> kMoves = {
        {FocusKey::Tab, {"Tab", nullptr}},         {FocusKey::BackTab, {"Tab", "Shift_L"}},
        {FocusKey::Next, {"Right", nullptr}},      {FocusKey::Next, {"Down", nullptr}},
        {FocusKey::Previous, {"Left", nullptr}},   {FocusKey::Previous, {"Up", nullptr}},
        {FocusKey::Next, {"Down", "Shift_L"}},     {FocusKey::Next, {"Right", "Control_L"}},
        {FocusKey::Previous, {"Up", "Control_L"}},
    };
    const Move& move = oneOf(kMoves);
    input_.focusKey(move.key, move.chord);
}

// Random input with no pause long enough for the delays. It makes fewer picks than there are
// cards left, so the game cannot end during it: the closing box would take the input.
void StormedGame::burst() {
    ++bursts_;
    int allowance = model_.fewestCardsLeft() - 1;
    const int count = uniform(3, 12);
    note("burst " + std::to_string(bursts_) + ": " + std::to_string(count) + " actions, at most " +
         std::to_string(std::max(allowance, 0)) + " picks");
    // A point for a left press, as long as the picks it may make (`picks` per card hit)
    // leave the game unfinished.
    auto aimWithin = [&](int picks) {
        Point p = aim();
        if (picks * picksAt(p) > allowance) {
            p = aimAway();
        }
        allowance -= picks * picksAt(p);
        return p;
    };
    enum Action { Click, Double, Hold, Drag, OtherButton, Wheel, Key, Again, Pair, Focus, KeyPick };
    std::discrete_distribution<int> action({36, 9, 1.5, 4, 6, 3, 18, 7, 5.5, 10, 6});
    for (int i = 0; i < count; ++i) {
        switch (action(rng_)) {
            case Click:
                input_.leftClick(aimWithin(1));
                break;
            case Again: {
                // The last place pressed once more: the open card again, a card just
                // removed, a double-click or not, depending on the moment.
                Point p = input_.lastLeftPress() ? *input_.lastLeftPress() : aim();
                if (picksAt(p) > allowance) {
                    p = aimAway();
                }
                allowance -= picksAt(p);
                input_.leftClick(p);
                break;
            }
            case Pair: {
                // Two halves of a word seen earlier, found on purpose.
                const auto pair = knownPair(model_.possiblyOnBoard());
                if (pair && allowance >= 2) {
                    allowance -= 2;
                    input_.leftClick(inside(kCardRects[pair->first]));
                    pause();
                    input_.leftClick(inside(kCardRects[pair->second]));
                } else {
                    input_.leftClick(aimWithin(1));
                }
                break;
            }
            case Double:
                input_.doubleClick(aimWithin(2));
                break;
            case Hold:
                input_.holdClick(aimWithin(1), Millis(uniform(200, 1100)));
                break;
            case Drag: {
                const Point from = aimWithin(1);
                // Mostly a slip within the card, now and then off it.
                const Point to =
                    chance(0.5) ? Point{std::clamp(from.x + uniform(-8, 8), 0, kClientWidth - 1),
                                        std::clamp(from.y + uniform(-8, 8), 0, kClientHeight - 1)}
                                : aimAway();
                input_.drag(from, nearRetire(to) ? from : to);
                break;
            }
            case OtherButton:
                input_.otherButton(chance(0.5) ? 2u : 3u, aim());
                break;
            case Wheel:
                input_.otherButton(chance(0.5) ? 4u : 5u, aim());
                break;
            case KeyPick:
                // Only where every way the game may stand has the focus on a card: on the button
                // the key would retire.
                if (allowance >= 1 && model_.focusSurelyOnCard()) {
                    allowance -= 1;
                    input_.pickKey(chance(0.5) ? "space" : "Return");
                } else {
                    focusKey();
                }
                break;
            case Focus:
                focusKey();
                break;
            default:
                harmlessKey();
                break;
        }
        pause();
    }
}

}  // namespace vesk::storm
