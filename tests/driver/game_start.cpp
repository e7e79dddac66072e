/*
 * Brings the real program up and waits until it is ready to play. startGame launches the program
 * and waits for a top-level window that has the game's title, is transient for nothing and has the
 * owner `how.owner` asks for. It then polls grabs of that window every 5 ms until dealtBack finds
 * ten equal card places that are not one colour, and returns that picture as the back. Unless the
 * program is only an opener, the program's end cuts both waits short and is reported through
 * throwIfEnded. settledGrab stands apart: it polls a window until its paint stops changing.
 */
#include "game_start.h"

#include <stdexcept>
#include <thread>

#include "oracle.h"

namespace vesk::driver {

namespace {

// The card places of `client`, if all ten show one picture that is not of one colour.
std::optional<xdriver::Image> dealtBack(const xdriver::Image& client, int scale) {
    // Holds the first place's picture; every later place must equal it, and it is what the caller
    // gets as the back.
    std::optional<xdriver::Image> first;
    for (const oracle::Rect& place : oracle::kCardRects) {
        const oracle::Rect r = place.scaled(scale);
        xdriver::Image card = xdriver::crop(client, r.x, r.y, r.w, r.h);
        if (!first) {
            // A first place of one colour means no picture is painted there yet, so the deal has
            // not come.
            if (card.uniform(card.at(0, 0))) {
                return std::nullopt;
            }
            first = std::move(card);
        } else if (!(card == *first)) {
            return std::nullopt;
        }
    }
    return first;
}

bool ownedAsAsked(const xdriver::TopLevel& top, const process::Process& program,
                  WindowOwner owner) {
    switch (owner) {
        case WindowOwner::Program:
            return top.pid == program.pid();
        case WindowOwner::ProgramOrChild:
            // Also accepts a window whose owner's parent is the started program; an owner pid of 0
            // or less is never looked up.
            return top.pid == program.pid() ||
                   (top.pid > 0 && process::parentOf(static_cast<pid_t>(top.pid)) == program.pid());
        case WindowOwner::AnyProcess:
            return true;
    }
    // Reached only for a value outside the three enumerators.
    return false;
}

}  // namespace

StartedGame startGame(xdriver::Display& x, const std::string& program, const GameStart& how) {
    using process::Clock;
    process::Process game = process::Process::start(program, process::StartOptions()
                                                                 .withArgs(how.args)
                                                                 .withEnvironment(how.environment)
                                                                 .withLog(how.log));
    const std::string title(oracle::kTitle);
    const std::optional<xdriver::TopLevel> window = x.waitForTopLevel(
        [&](const xdriver::TopLevel& top) {
            return top.title == title && top.transientFor == 0 &&
                   ownedAsAsked(top, game, how.owner);
        },
        how.mapTimeout, how.opener ? nullptr : &game);
    if (!window) {
        throw std::runtime_error("no window titled " + title + " was mapped within " +
                                 std::to_string(how.mapTimeout.count()) + " ms");
    }
    const auto deadline = Clock::now() + how.dealTimeout;
    for (;;) {
        xdriver::Image client;
        try {
            client = x.grab(window->window);
        } catch (const std::runtime_error&) {
            // The window is gone: say how the program ended, if it did.
            if (!how.opener) {
                // When the grab failed because the program ended, this throws ProgramEnded naming
                // what was awaited; otherwise the grab's own error is rethrown below.
                game.throwIfEnded("the ten card backs");
            }
            throw;
        }
        if (std::optional<xdriver::Image> back = dealtBack(client, how.scale)) {
            return {std::move(game), *window, std::move(*back)};
        }
        // The deadline is checked only after a grab that failed to show the deal, so a deal drawn
        // just in time is still accepted.
        if (Clock::now() > deadline) {
            if (!how.opener) {
                game.throwIfEnded("the ten card backs");
            }
            throw std::runtime_error("the ten card backs never appeared within " +
                                     std::to_string(how.dealTimeout.count()) + " ms");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

xdriver::Image settledGrab(xdriver::Display& x, xdriver::WindowId window, process::Millis timeout) {
    const auto deadline = process::Clock::now() + timeout;
    const auto blank = [](const xdriver::Image& image) {
        // An empty image counts as blank, and the short-circuit keeps at() from being asked of it.
        return image.empty() || image.uniform(image.at(0, 0));
    };
    xdriver::Image last = x.grab(window);
    int agreeing = 0;
    // Three equal grabs in a row (agreeing reaches 2) and a non-blank last grab end the wait, and
    // any change resets the count. Example: grabs A, B, B, B give agreeing 0, 1, 2 and return B
    // after about 300 ms.
    while ((agreeing < 2 || blank(last)) && process::Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        xdriver::Image next = x.grab(window);
        agreeing = next.pixels == last.pixels ? agreeing + 1 : 0;
        last = std::move(next);
    }
    // On timeout the last grab is returned even if it is blank or still changing.
    return last;
}

}  // namespace vesk::driver
