#include <algorithm>
#include <string>
#include <thread>
#include <utility>

#include "game.h"
#include "game_start.h"

namespace vesk::storm {

StormedGame::StormedGame(Display& x, const BoardReader& reader, BoxLooks& looks,
                         const std::vector<KeyChord>& keys, Tally& tally, const std::string& vesk,
                         std::seed_seq& seed, bool verbose)
    : x_(x),
      reader_(reader),
      looks_(looks),
      keys_(keys),
      tally_(tally),
      vesk_(vesk),
      rng_(seed),
      verbose_(verbose) {}

Ending StormedGame::play() {
    start();
    const Ending planned = chooseEnding();
    // Now and then none at all: the game ends or is played out from the fresh board.
    const int bursts = chance(0.08) ? 0 : uniform(1, planned == Ending::Completion ? 2 : 3);
    note("plan: " + std::to_string(bursts) + " burst(s), then " + endingName(planned));
    for (int i = 0; i < bursts; ++i) {
        burst();
        if (i + 1 == bursts && planned != Ending::Completion && chance(0.4)) {
            // Straight into whatever the last burst left pending.
            return endBy(planned);
        }
        checkBoard();
        if (auto ended = completionIfDue()) {
            return *ended;
        }
        // A quiet period settles the ways the game may stand into one; many of them call for
        // it, as they make the model slow and its judgement loose.
        if (chance(0.3) || model_.hypotheses().size() > 500) {
            quietCheck();
        }
    }
    if (planned == Ending::Completion) {
        return playToTheEnd();
    }
    return endBy(planned);
}

// What is known when a failure is reported.
std::string StormedGame::state() {
    std::string text = "    model: " + model_.describe();
    if (program_) {
        if (const auto status = program_->wait(0ms)) {
            text += "\n    the program has ended: " + status->describe();
        } else {
            text += "\n    the program is still running";
        }
    }
    return text;
}

Ending StormedGame::chooseEnding() {
    const int roll = uniform(0, 99);
    if (roll < 20) {
        return Ending::Space;
    }
    if (roll < 40) {
        return Ending::Return;
    }
    if (roll < 48) {
        return Ending::ButtonClick;
    }
    if (roll < 80) {
        return Ending::CloseBox;
    }
    return Ending::Completion;
}

void StormedGame::note(const std::string& line) {
    log_.push_back(std::to_string(since(began_).count()) + " ms  " + line);
    if (verbose_) {
        std::printf("      %s\n", log_.back().c_str());
    }
}

// --- Starting --------------------------------------------------------------------------------

void StormedGame::start() {
    x_.pump(0ms);
    mappedBefore_ = x_.mapped().size();
    vanishedBefore_ = x_.vanished();
    driver::GameStart how;
    how.mapTimeout = kStartTimeout;
    how.dealTimeout = kStartTimeout;
    try {
        driver::StartedGame started = driver::startGame(x_, vesk_, how);
        program_.emplace(std::move(started.process));
        window_ = started.window.window;
    } catch (const process::ProgramEnded&) {
        throw;
    } catch (const std::runtime_error& e) {
        fail(e.what());
    }
    input_.setWindow(window_);
    // What a window manager does with a newly mapped window: give it the keyboard.
    x_.focus(window_);
    // The ten places show one picture: it must be the back, with nothing over the board.
    const BoardView view = reader_.read(grab());
    if (!std::all_of(view.cards.begin(), view.cards.end(),
                     [](const CardView& c) { return c.look == Look::Back; }) ||
        view.revealShown) {
        fail("the dealt board shows no ten card backs: " + view.describe());
    }
    note("started, pid " + std::to_string(program_->pid()));
}

// The board once two grabs 40 ms apart agree, so that no half-drawn frame is judged.
BoardView StormedGame::stableView() {
    const auto deadline = Clock::now() + kStableTimeout;
    Image before = grab();
    auto beforeAt = Clock::now();
    for (;;) {
        std::this_thread::sleep_for(40ms);
        Image now = grab();
        if (now.pixels == before.pixels) {
            viewAt_ = beforeAt;
            return reader_.read(now);
        }
        if (Clock::now() > deadline) {
            fail("the window never stopped changing for 40 ms");
        }
        before = std::move(now);
        beforeAt = Clock::now();
    }
}

// No window but the game's own and, when one is due, its box.
void StormedGame::checkWindows() {
    x_.pump(0ms);
    const auto& mapped = x_.mapped();
    for (std::size_t i = mappedBefore_; i < mapped.size(); ++i) {
        if (mapped[i].window != window_) {
            fail("a window nobody asked for was mapped: \"" + mapped[i].title + "\" (pid " +
                 std::to_string(mapped[i].pid) + ")");
        }
    }
}

SeenBoard StormedGame::seen(const BoardView& v) {
    SeenBoard board;
    board.reveal = v.revealShown;
    board.framed = static_cast<std::int8_t>(v.framed());
    for (int pos = 0; pos < kCards; ++pos) {
        switch (v.cards[pos].look) {
            case Look::Back:
                board.cards[pos] = Seen::Back;
                break;
            case Look::Face:
                board.cards[pos] = Seen::Face;
                break;
            case Look::Gone:
                board.cards[pos] = Seen::Gone;
                break;
            default:
                board.cards[pos] = Seen::Hidden;
                break;
        }
    }
    return board;
}

// A board read, checked on its own and against what was seen before.
BoardView StormedGame::look() {
    const BoardView v = stableView();
    ++tally_.checks;
    const std::string described = v.describe();
    if (described != lastNoted_) {
        note("board: " + described);
        lastNoted_ = described;
    }
    judge_.take(v);
    // The faces and removals seen, against the ways the game may stand.
    const std::string seen = "\n    board: " + described;
    if (!model_.learn(judge_.known())) {
        fail("the faces seen fit no deal together with any way the input could have been taken" +
             seen);
    }
    if (!model_.sawGone(judge_.everGone())) {
        fail("the cards gone are more than any way the input could have been taken removes" + seen);
    }
    checkWindows();
    return v;
}

// The board after a burst must be one that the input can have led to: a state some order of
// the input and the timers reaches, its waiting turn carried out or not. The program may still
// be working through the input, so an earlier state is given time to pass.
BoardView StormedGame::checkBoard() {
    BoardView v = look();
    while (!model_.mayShow(seen(v))) {
        if (Clock::now() - input_.lastInput() > kQuiet + kSettleTimeout) {
            fail(std::to_string(since(input_.lastInput()).count()) +
                 " ms after the last input the board shows a state that no order of the "
                 "input and the timers leads to\n    board: " +
                 v.describe());
        }
        std::this_thread::sleep_for(20ms);
        v = look();
    }
    return v;
}

// With no input for longer than the longest delay, every turn must have been carried out: at
// most the open first pick is up, the reveal is gone, and the board is the one that the input
// leads to. A waiting turn must go within its delay of being first seen, with room to spare.
void StormedGame::quietCheck() {
    ++tally_.quietChecks;
    note("quiet for at least " + std::to_string(kQuiet.count()) + " ms");
    DelayWatch delays;
    for (;;) {
        const BoardView v = look();
        if (!delays.atRest(v, viewAt_, Clock::now())) {
            // Waiting for the turn's timer, within its delay.
        } else if (Clock::now() - input_.lastInput() >= kQuiet) {
            int open = -1;
            for (int pos = 0; pos < kCards; ++pos) {
                if (v.cards[pos].look == Look::Face) {
                    open = pos;
                }
            }
            PossibleGames settled = model_;
            if (settled.settleTo(v.goneMask(), open)) {
                if (!settled.keepFocus(static_cast<std::int8_t>(v.framed()))) {
                    fail("at rest the focus frame is on " +
                         (v.framed() < 0 ? std::string("no card")
                                         : "card " + std::to_string(v.framed())) +
                         ", where no way the input could have been taken puts the focus\n"
                         "    board: " +
                         v.describe());
                }
                model_ = std::move(settled);
                note("at rest as the input leads to");
                return;
            }
        }
        if (Clock::now() - input_.lastInput() > kQuiet + kSettleTimeout) {
            fail(std::to_string(since(input_.lastInput()).count()) +
                 " ms after the last input the board is not at rest in the state the input "
                 "leads to\n    board: " +
                 v.describe());
        }
        std::this_thread::sleep_for(20ms);
    }
}

}  // namespace vesk::storm
