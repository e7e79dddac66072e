/*
 * Checks every board read on its own and against all boards seen before, failing at the first
 * contradiction. take runs the invariants before learnFrom, so a board is tested against earlier
 * boards only. learnFrom keeps known_, the face seen at each position or a negative value, and
 * everGone_, a mask of every position ever seen removed. DelayWatch separately times a board with
 * two faces up or the reveal shown, and fails once it stays unchanged past its delay plus slack.
 */
#include "judge.h"

#include <bit>

namespace vesk::storm {

namespace {

// The text stands for the unsettled state: faces up at 2 and 7 give "the faces 2 7 up", and any
// change of faces restarts the clock.
std::string unsettled(const BoardView& v) {
    std::string faces;
    for (int pos = 0; pos < kCards; ++pos) {
        if (v.cards[pos].look == Look::Face) {
            faces += std::to_string(pos) + " ";
        }
    }
    return v.revealShown ? "the found pair shown with faces " + faces : "the faces " + faces + "up";
}

}  // namespace

void Judge::take(const BoardView& v) {
    checkInvariants(v);
    learnFrom(v);
}

// What every board the game shows must satisfy, whenever it is looked at.
void Judge::checkInvariants(const BoardView& v) const {
    const std::string seen = "\n    board: " + v.describe();
    for (int pos = 0; pos < kCards; ++pos) {
        const Look look = v.cards[pos].look;
        if (look == Look::Other) {
            fail("card " + std::to_string(pos) +
                 " shows neither its back, a face, nor the bare window" + seen);
        }
        // A card removed earlier may show gone or hidden, but never its back or a face.
        if ((everGone_ & (1u << pos)) != 0 && (look == Look::Back || look == Look::Face)) {
            fail("card " + std::to_string(pos) + " is back on the board after its removal" + seen);
        }
    }
    if (v.framedCount() > 1) {
        fail(std::to_string(v.framedCount()) + " cards show the focus frame at once" + seen);
    }
    const int faces = v.facesUp();
    if (faces > 2) {
        fail(std::to_string(faces) + " faces are up at once" + seen);
    }
    if (v.revealShown) {
        if (!v.revealPair) {
            fail("the reveal shows no word's two halves" + seen);
        }
        // While a found pair is shown, every face up must belong to that pair's word.
        for (const CardView& c : v.cards) {
            if (c.look == Look::Face && wordOf(c.value) != wordOf(*v.revealPair)) {
                fail("a face of another colour is up while a found pair is shown" + seen);
            }
        }
    } else {
        if (faces == 2) {
            int a = -1, b = -1;
            for (const CardView& c : v.cards) {
                if (c.look == Look::Face) {
                    (a < 0 ? a : b) = c.value;
                }
            }
            if (partnerOf(a) == b) {
                fail("a pair is up without being shown large" + seen);
            }
        }
        // Parity is checked only while no reveal is shown.
        if (std::popcount(static_cast<unsigned>(v.goneMask())) % 2 != 0) {
            fail("an odd number of cards is gone" + seen);
        }
    }
}

// Takes in what a board shows: faces at their places, removed cards; and checks it against
// what was seen before.
void Judge::learnFrom(const BoardView& v) {
    const std::string seen = "\n    board: " + v.describe();
    for (int pos = 0; pos < kCards; ++pos) {
        const CardView& c = v.cards[pos];
        if (c.look != Look::Face) {
            continue;
        }
        // Once seen, a position keeps its face, and each face value sits at one position only.
        if (known_[pos] >= 0 && known_[pos] != c.value) {
            fail("card " + std::to_string(pos) + " showed face " + std::to_string(known_[pos]) +
                 " before and shows face " + std::to_string(c.value) + " now" + seen);
        }
        for (int other = 0; other < kCards; ++other) {
            if (other != pos && known_[other] == c.value) {
                fail("face " + std::to_string(c.value) + " was seen on cards " +
                     std::to_string(other) + " and " + std::to_string(pos) + seen);
            }
        }
        known_[pos] = c.value;
    }
    // everGone_ only grows, so a removal is remembered even on boards that no longer show it.
    everGone_ |= v.goneMask();
    // A removed card went with its partner: where both are known, both are gone.
    for (int pos = 0; pos < kCards; ++pos) {
        // Only removed cards with a known face are checked; an unknown partner cannot be located.
        if ((everGone_ & (1u << pos)) == 0 || known_[pos] < 0) {
            continue;
        }
        for (int other = 0; other < kCards; ++other) {
            const Look look = v.cards[other].look;
            if (known_[other] == partnerOf(known_[pos]) &&
                (look == Look::Back || look == Look::Face)) {
                fail("card " + std::to_string(pos) + " was removed and its partner, card " +
                     std::to_string(other) + ", is still on the board" + seen);
            }
        }
    }
}

bool DelayWatch::atRest(const BoardView& v, Clock::time_point shownAt, Clock::time_point now) {
    // At most one face and no reveal is at rest, and the waiting state is left untouched.
    if (!v.revealShown && v.facesUp() <= 1) {
        return true;
    }
    const std::string seen = unsettled(v);
    if (seen != waiting_) {
        waiting_ = seen;
        // The clock starts when the view was first on screen, not when it was read.
        since_ = shownAt;
    }
    const Millis bound = v.revealShown ? kRemovalDelay + kDelaySlack : kFlipBackDelay + kDelaySlack;
    if (now - since_ > bound) {
        fail(waiting_ + " stayed for " +
             std::to_string(std::chrono::duration_cast<Millis>(now - since_).count()) +
             " ms without input, longer than the delay of " +
             std::to_string((bound - kDelaySlack).count()) + " ms");
    }
    // False while waiting keeps the caller looking until the turn is carried out.
    return false;
}

}  // namespace vesk::storm
