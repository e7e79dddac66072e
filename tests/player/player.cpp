/*
 * Chooses a perfect-memory player's next picks. halvesOfOneWord pairs two seen values through
 * oracle::partnerOf. nextPicks keeps the available places other than the open one, then prefers a
 * seen pair, then unseen places, then the lowest available place.
 */
#include "player.h"

#include <vector>

namespace vesk::player {

bool halvesOfOneWord(int a, int b) {
    // A negative first value counts as unseen and never pairs.
    return a >= 0 && b == oracle::partnerOf(a);
}

Picks nextPicks(const Memory& seen, std::uint16_t available, int open, const Pairs& pairs) {
    // Negative places are rejected, so the -1 that partnerPlace returns when nothing is found
    // counts as unavailable.
    const auto isAvailable = [&](int pos) { return pos >= 0 && (available & (1u << pos)) != 0; };
    // Where the partner of what `pos` showed was seen, -1 if nowhere.
    const auto partnerPlace = [&](int pos) {
        if (seen[pos] < 0) {
            return -1;
        }
        // Returns the lowest place whose value pairs, even one already gone; callers check
        // availability.
        for (int other = 0; other < oracle::kCards; ++other) {
            if (other != pos && seen[other] >= 0 && pairs(seen[pos], seen[other])) {
                return other;
            }
        }
        return -1;
    };
    std::vector<int> unseen;
    std::vector<int> any;
    for (int pos = 0; pos < oracle::kCards; ++pos) {
        if (isAvailable(pos) && pos != open) {
            any.push_back(pos);
            if (seen[pos] < 0) {
                unseen.push_back(pos);
            }
        }
    }
    const int anyFirst = any.empty() ? -1 : any.front();
    // With a turn open only one pick is returned, so second stays -1.
    if (open >= 0) {
        const int partner = partnerPlace(open);
        if (isAvailable(partner)) {
            return {partner, -1};
        }
        return {unseen.empty() ? anyFirst : unseen.front(), -1};
    }
    for (int pos : any) {
        const int partner = partnerPlace(pos);
        if (isAvailable(partner)) {
            return {pos, partner};
        }
    }
    // Two unseen places are picked together; with one, it is turned alone so that its value is
    // seen before the second choice.
    if (unseen.size() >= 2) {
        return {unseen[0], unseen[1]};
    }
    return {unseen.empty() ? anyFirst : unseen.front(), -1};
}

}  // namespace vesk::player
