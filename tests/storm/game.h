// One game of the storm: the program started, flooded with bursts of random input, checked after
// every burst by the judge and against the model of what the input may have led to, and ended in
// one of the ways a player can end it. Its parts: game.cpp starts it and reads and checks the
// board, burst.cpp aims and sends the bursts, endings.cpp ends it and plays it out to the last
// pair; input.h sends the input, judge.h holds the checks every board must pass.
#pragma once

#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "input.h"
#include "judge.h"
#include "model.h"
#include "storm.h"

namespace vesk::storm {

class StormedGame {
  public:
    StormedGame(Display& x, const BoardReader& reader, BoxLooks& looks,
                const std::vector<KeyChord>& keys, Tally& tally, const std::string& vesk,
                std::seed_seq& seed, bool verbose);

    // Plays the game to its end; how it ended. Throws GameFailure (or ProgramEnded) on a fault.
    Ending play();

    const std::vector<std::string>& log() const { return log_; }
    int bursts() const { return bursts_; }
    bool gaveUp() const { return gaveUp_; }
    int actions() const { return input_.actions(); }

    // What is known when a failure is reported.
    std::string state();

  private:
    // --- Randomness

    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
    template <typename T>
    const T& oneOf(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(uniform(0, static_cast<int>(items.size()) - 1))];
    }
    Ending chooseEnding();
    void note(const std::string& line);

    // --- Starting, reading and checking the board (game.cpp)

    void start();
    Image grab() { return x_.grab(window_, 0, 0, kClientWidth, kClientHeight); }
    BoardView stableView();
    void checkWindows();
    static SeenBoard seen(const BoardView& v);
    BoardView look();
    BoardView checkBoard();
    void quietCheck();

    // --- Aiming and bursts (burst.cpp)

    Point inside(const Rect& r);
    static bool nearRetire(Point p);
    int picksAt(Point p) const;
    std::vector<int> positions(std::uint16_t mask) const;
    Point aim();
    Point aimAway();
    std::optional<std::pair<int, int>> knownPair(std::uint16_t among);
    void pause();
    void burst();
    void harmlessKey() { input_.key(oneOf(keys_)); }
    // Tab, Shift+Tab or an arrow, now and then with a modifier that changes nothing.
    void focusKey();

    // --- Ending (endings.cpp)

    std::vector<TopLevel> boxesMapped();
    void expectBox(BoxKind kind, const std::string& why, const std::function<void()>& whileUp = {});
    void checkBoxLook(BoxKind kind, WindowId box);
    void expectExit(const std::string& after);
    void watchBoxAlone(Millis watch);
    Point cardToHold();
    // Space and Enter retire only from the button: Tab it there first.
    void focusTheButton();
    Ending endBy(Ending ending);
    void expectOneBoxAfterTwoPresses(const std::string& why);
    std::optional<Ending> completionIfDue();
    Ending playToTheEnd();
    Hypothesis likeliest(const BoardView& v) const;
    void waitForRemoval();
    void pickCentre(int pos);
    std::pair<int, int> nextPicks(const Hypothesis& s) const;

    Display& x_;
    const BoardReader& reader_;
    BoxLooks& looks_;
    const std::vector<KeyChord>& keys_;
    Tally& tally_;
    const std::string& vesk_;
    std::mt19937_64 rng_;
    bool verbose_;

    std::optional<Process> program_;
    WindowId window_ = 0;
    std::size_t mappedBefore_ = 0;
    std::size_t vanishedBefore_ = 0;
    PossibleGames model_;
    Judge judge_;
    Input input_{x_, model_, tally_, [this](const std::string& line) { note(line); }};
    Clock::time_point viewAt_;  // when the last view read was first on the screen
    std::string lastNoted_;
    std::vector<std::string> log_;
    Clock::time_point began_ = Clock::now();
    int bursts_ = 0;
    bool gaveUp_ = false;
};

}  // namespace vesk::storm
