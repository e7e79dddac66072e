// vesk_next_picks OPEN AVAILABLE SEEN0 ... SEEN9: the next picks of the player with a perfect
// memory that every test of the real program plays by, for the tests written in Python
// (vesk_testlib.player). OPEN is the face-up place of an open turn (-1: none), AVAILABLE the places
// on the board (one bit per place), SEENi the face value seen at place i (-1: unseen). Prints
// "FIRST SECOND" (-1: none; a second of -1 means: pick the first and look before choosing).
#include <cstdio>
#include <cstdlib>

#include "player.h"

int main(int argc, char** argv) {
    using namespace vesk;
    if (argc != 3 + oracle::kCards) {
        std::fprintf(stderr, "usage: vesk_next_picks OPEN AVAILABLE SEEN0 ... SEEN9\n");
        return 2;
    }
    const int open = std::atoi(argv[1]);
    const auto available = static_cast<std::uint16_t>(std::strtoul(argv[2], nullptr, 10));
    player::Memory seen;
    for (int pos = 0; pos < oracle::kCards; ++pos) {
        seen[pos] = std::atoi(argv[3 + pos]);
    }
    const player::Picks picks = player::nextPicks(seen, available, open, player::halvesOfOneWord);
    std::printf("%d %d\n", picks.first, picks.second);
    return 0;
}
