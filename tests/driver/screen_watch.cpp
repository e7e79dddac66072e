/*
 * Polls the given regions of a window, one grab each, until the caller's predicate accepts the
 * shots, and returns the pair of read times around the first read it accepted. A failed grab is
 * rethrown after the program, if given, has had the chance to report that it ended. Passing the
 * deadline throws WatchTimeout and can first save the last shots as PPM files.
 */
#include "screen_watch.h"

#include <thread>

namespace vesk::xdriver {

Seen watchRegions(Display& x, WindowId window, const std::vector<oracle::Rect>& regions,
                  const Watch& how, const RegionsDone& done, const std::string& what) {
    const auto deadline = Clock::now() + how.timeout;
    Clock::time_point previous = Clock::now();
    for (;;) {
        std::vector<Image> shots;
        try {
            for (const oracle::Rect& r : regions) {
                shots.push_back(x.grab(window, r.x, r.y, r.w, r.h));
            }
        } catch (const std::runtime_error&) {
            // The window is gone: say how the program ended, if it did.
            if (how.program != nullptr) {
                how.program->throwIfEnded(what);
            }
            throw;
        }
        // Taken after every region has been grabbed, so `at` marks the end of the whole read that
        // showed it.
        const Clock::time_point read = Clock::now();
        if (done(shots)) {
            return {previous, read};
        }
        // The predicate is tried first, so a read that ends just past the deadline still counts if
        // it shows the awaited state.
        if (read > deadline) {
            std::string files;
            for (std::size_t i = 0; i < shots.size() && !how.keepLastReadAs.empty(); ++i) {
                const std::string file = how.keepLastReadAs + std::to_string(i) + ".ppm";
                if (writePpm(shots[i], file)) {
                    files += " " + file;
                }
            }
            throw WatchTimeout("the screen never showed " + what + " within " +
                               std::to_string(how.timeout.count()) + " ms" +
                               (files.empty() ? "" : " (last read:" + files + ")"));
        }
        // The read that did not show it becomes the lower bound of the next Seen.
        previous = read;
        std::this_thread::sleep_for(how.interval);
    }
}

}  // namespace vesk::xdriver
