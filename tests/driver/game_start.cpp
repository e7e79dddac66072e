#include "game_start.h"

#include <stdexcept>
#include <thread>

#include "oracle.h"

namespace vesk::driver {

namespace {

// The card places of `client`, if all ten show one picture that is not of one colour.
std::optional<xdriver::Image> dealtBack(const xdriver::Image& client, int scale) {
    std::optional<xdriver::Image> first;
    for (const oracle::Rect& place : oracle::kCardRects) {
        const oracle::Rect r = place.scaled(scale);
        xdriver::Image card = xdriver::crop(client, r.x, r.y, r.w, r.h);
        if (!first) {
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

}  // namespace

StartedGame startGame(xdriver::Display& x, const std::string& program, const GameStart& how) {
    using process::Clock;
    process::Process game = process::Process::start(
        program, process::StartOptions().withEnvironment(how.environment).withLog(how.log));
    const std::optional<xdriver::TopLevel> window =
        x.waitForMainWindow(game, "Vesk", how.mapTimeout);
    if (!window) {
        throw std::runtime_error("no window titled Vesk was mapped within " +
                                 std::to_string(how.mapTimeout.count()) + " ms");
    }
    const auto deadline = Clock::now() + how.dealTimeout;
    for (;;) {
        xdriver::Image client;
        try {
            client = x.grab(window->window);
        } catch (const std::runtime_error&) {
            // The window is gone: say how the program ended, if it did.
            game.throwIfEnded("the ten card backs");
            throw;
        }
        if (std::optional<xdriver::Image> back = dealtBack(client, how.scale)) {
            return {std::move(game), *window, std::move(*back)};
        }
        if (Clock::now() > deadline) {
            game.throwIfEnded("the ten card backs");
            throw std::runtime_error("the ten card backs never appeared within " +
                                     std::to_string(how.dealTimeout.count()) + " ms");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace vesk::driver
