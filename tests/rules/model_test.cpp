// Many random games against a small independent model of what the player should see.
//
// Each game clicks random cards on the board, lets enabled timers fire and now and then presses
// retire, in random interleavings, and after every event compares the board with the model and
// checks the invariants that keep the game winnable. A failure names the game's seed; set
// VESK_MODEL_SEED to that number to replay the run from that game on.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recording_board.h"
#include "rules/game.h"

namespace vesk::testing {
namespace {

constexpr long kEventsAtLeast = 150'000;

struct Model {
    enum class Kind { FlipBack, Removal };
    struct Waiting {
        Kind kind;
        int a;
        int b;
    };
    std::array<int, kCardCount> cards{};
    std::array<bool, kCardCount> onBoard{};
    std::optional<int> open;
    std::optional<Waiting> waiting;
    int turns = 0;
    int pairsLeft = 5;
    bool ended = false;
    std::string message;
    // What the rules should have told the board of the current event, as the recorder logs it.
    std::vector<std::string> told;

    explicit Model(const std::array<int, kCardCount>& dealt) : cards(dealt) { onBoard.fill(true); }

    void settle() {
        if (waiting && waiting->kind == Kind::Removal) {
            onBoard[waiting->a] = onBoard[waiting->b] = false;
            told.push_back("pair removed " + std::to_string(waiting->a) + " " +
                           std::to_string(waiting->b) + " (" + wordOf(waiting->a) + ") after " +
                           std::to_string(turns));
            if (--pairsLeft == 0) {
                ended = true;
                message = "おつかれさま";
            }
        }
        waiting.reset();
    }

    void click(int p) {
        if (waiting) {
            const Waiting w = *waiting;
            settle();
            if (ended || (w.kind == Kind::Removal && (p == w.a || p == w.b))) {
                return;
            }
        }
        if (!open) {
            open = p;
        } else if (*open != p) {
            ++turns;
            const bool match = cards[p] == partner(cards[*open]);
            waiting = Waiting{match ? Kind::Removal : Kind::FlipBack, *open, p};
            told.push_back(match ? "pair found " + wordOf(p)
                                 : "turn missed " + std::to_string(cards[*open]) + " " +
                                       std::to_string(cards[p]));
            open.reset();
        }
    }

    // The face value of the first half of the word the card at `p` carries half of.
    // "7/2": the values of the word card p is half of, upper half first.
    std::string wordOf(int p) const {
        return std::to_string(std::max(cards[p], partner(cards[p]))) + "/" +
               std::to_string(std::min(cards[p], partner(cards[p])));
    }

    std::array<bool, kCardCount> faceUp() const {
        std::array<bool, kCardCount> up{};
        if (open) {
            up[*open] = true;
        }
        if (waiting) {
            up[waiting->a] = up[waiting->b] = true;
        }
        return up;
    }
};

// Compares the board with the model and checks the game's invariants; returns false on the
// first difference so the game stops there.
::testing::AssertionResult agrees(const Model& m, const RecordingBoard& b, const GameState& s) {
    std::array<int, kCardCount> sorted = s.cards;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < kCardCount; ++i) {
        if (sorted[i] != i) {
            return ::testing::AssertionFailure() << "cards are not a permutation";
        }
    }
    int visible = 0;
    const std::array<bool, kCardCount> up = m.faceUp();
    for (int p = 0; p < kCardCount; ++p) {
        if (b.visible[p] != m.onBoard[p]) {
            return ::testing::AssertionFailure() << "card " << p << " visibility";
        }
        if (!b.visible[p]) {
            continue;
        }
        ++visible;
        const int q = static_cast<int>(
            std::find(s.cards.begin(), s.cards.end(), partner(s.cards[p])) - s.cards.begin());
        if (!b.visible[q]) {
            return ::testing::AssertionFailure()
                   << "card " << p << " is on the board without its partner " << q;
        }
        const int expectedFace = up[p] ? s.cards[p] : RecordingBoard::kBack;
        if (b.face[p] != expectedFace) {
            return ::testing::AssertionFailure()
                   << "card " << p << " shows " << b.face[p] << ", expected " << expectedFace;
        }
    }
    if (visible != 2 * s.pairsLeft || s.pairsLeft != m.pairsLeft) {
        return ::testing::AssertionFailure()
               << visible << " cards on the board with " << s.pairsLeft << " pairs left";
    }
    const bool removal = m.waiting && m.waiting->kind == Model::Kind::Removal;
    const bool flip = m.waiting && m.waiting->kind == Model::Kind::FlipBack;
    if (b.timer(TimerId::tmrErase) != removal || b.timer(TimerId::tmrReverse) != flip) {
        return ::testing::AssertionFailure() << "timers do not match the waiting action";
    }
    if (b.revealVisible[0] != removal || b.revealVisible[1] != removal) {
        return ::testing::AssertionFailure() << "reveal shown outside a removal";
    }
    if (removal) {
        const int upper = std::max(s.cards[m.waiting->a], s.cards[m.waiting->b]);
        if (b.revealFace[0] != upper || b.revealFace[1] != upper - 5) {
            return ::testing::AssertionFailure() << "reveal shows the wrong word";
        }
    }
    if (s.turns != m.turns ||
        b.label(LabelId::Label1) != (m.turns ? std::to_string(m.turns) : "") ||
        b.label(LabelId::Label3) != (m.turns ? std::string(commentFor(m.turns)) : "")) {
        return ::testing::AssertionFailure() << "count or comment is off at turn " << m.turns;
    }
    if (b.ended != m.ended ||
        b.messages != (m.message.empty() ? std::vector<std::string>{} : std::vector{m.message})) {
        return ::testing::AssertionFailure() << "end of the game differs";
    }
    if (b.ended && (b.log.size() < 2 || b.log.back() != "end" ||
                    b.log[b.log.size() - 2] != "message \"" + m.message + "\"")) {
        return ::testing::AssertionFailure() << "the end is not the message followed by the end";
    }
    if (b.callsAfterEnd != 0) {
        return ::testing::AssertionFailure() << "the board was used after the end";
    }
    std::vector<std::string> told;
    for (const std::string& line : b.log) {
        if (line.starts_with("turn ") || line.starts_with("pair ")) {
            told.push_back(line);
        }
    }
    if (told != m.told) {
        auto lines = [](const std::vector<std::string>& v) {
            std::string text;
            for (const std::string& line : v) {
                text += " [" + line + "]";
            }
            return text;
        };
        return ::testing::AssertionFailure()
               << "the rules told" << lines(told) << ", expected" << lines(m.told);
    }
    return ::testing::AssertionSuccess();
}

unsigned baseSeed() {
    if (const char* env = std::getenv("VESK_MODEL_SEED")) {
        return static_cast<unsigned>(std::strtoul(env, nullptr, 10));
    }
    return std::random_device{}();
}

TEST(Model, RandomGamesKeepTheBoardConsistentAndWinnable) {
    const unsigned base = baseSeed();
    long events = 0;
    int finished = 0;
    int retired = 0;
    for (unsigned game = 0; events < kEventsAtLeast; ++game) {
        const unsigned seed = base + game;
        SCOPED_TRACE("game seed " + std::to_string(seed) +
                     " (VESK_MODEL_SEED=" + std::to_string(seed) + " replays it)");
        std::mt19937 gen(seed);
        auto chance = [&gen](int percent) {
            return std::uniform_int_distribution<int>(0, 99)(gen) < percent;
        };

        GameState s;
        RecordingBoard b;
        b.random = [&gen] { return static_cast<float>(gen() >> 8) * 0x1p-24f; };
        onLoad(s, b);
        Model m(s.cards);
        ASSERT_TRUE(agrees(m, b, s));

        // Impatient players click through delays; patient ones let the timers fire.
        const int patience = std::uniform_int_distribution<int>(0, 100)(gen);
        while (!b.ended) {
            const int oldTurns = s.turns;
            const int oldPairs = s.pairsLeft;
            if (chance(1) && chance(20)) {
                onRetireClick(s, b);
                m.ended = true;
                m.message = "だめねぇ...";
                ++retired;
            } else if (m.waiting && chance(patience)) {
                // Only an enabled timer can fire; fire the one that is on.
                if (b.timer(TimerId::tmrReverse)) {
                    onReverseTimer(s, b);
                } else {
                    ASSERT_TRUE(b.timer(TimerId::tmrErase));
                    onEraseTimer(s, b);
                }
                m.settle();
            } else {
                std::vector<int> clickable;
                for (int p = 0; p < kCardCount; ++p) {
                    if (b.visible[p]) {
                        clickable.push_back(p);
                    }
                }
                ASSERT_FALSE(clickable.empty());
                const int p = clickable[std::uniform_int_distribution<std::size_t>(
                    0, clickable.size() - 1)(gen)];
                onFaceClick(s, b, p);
                m.click(p);
            }
            ++events;
            ASSERT_TRUE(agrees(m, b, s)) << "after event " << events;
            // The log and what should have been told start afresh for each event.
            b.take();
            m.told.clear();
            ASSERT_GE(s.turns, oldTurns);
            ASSERT_LE(s.pairsLeft, oldPairs);
            ASSERT_LT(s.turns, 100'000) << "the game does not end";
        }
        finished += b.messages == std::vector<std::string>{"おつかれさま"};
    }
    // The random player must really reach both ends, or the checks above proved little.
    EXPECT_GT(finished, 100);
    EXPECT_GT(retired, 10);
    std::printf("%ld events, %d games won, %d retired, base seed %u\n", events, finished, retired,
                base);
}

}  // namespace
}  // namespace vesk::testing
