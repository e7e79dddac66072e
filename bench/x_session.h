// A small Xlib/XTest toolkit for the benchmark: its own virtual X server, programs started on
// it with their window's mapping watched on the root window, synthetic clicks, and screen
// regions read back pixel by pixel.
#pragma once

#include <sys/types.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// Milliseconds from `from` to `to`.
double msBetween(Clock::time_point from, Clock::time_point to);

void sleepFor(std::chrono::microseconds duration);

// An Xvfb of its own for this process (black root window, no reset), ended with it.
class VirtualServer {
  public:
    VirtualServer();  // throws std::runtime_error when Xvfb cannot be started
    ~VirtualServer();
    VirtualServer(const VirtualServer&) = delete;
    VirtualServer& operator=(const VirtualServer&) = delete;

    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// Sum of the three channel differences.
int distance(Rgb a, Rgb b);

// A rectangle of the screen as it was read.
struct Snapshot {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;  // row by row

    Rgb at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
    bool operator==(const Snapshot&) const = default;
    // True when every pixel has colour `c`.
    bool uniform(Rgb c) const;
};

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    int centreX() const { return x + width / 2; }
    int centreY() const { return y + height / 2; }
};

// A program started on the display.
struct Child {
    pid_t pid = -1;
    Clock::time_point started;  // just before the exec
};

struct Mapped {
    Window window = 0;
    Clock::time_point at;  // when its MapNotify was read
};

// How a child ended.
struct Ended {
    int status = 0;
    long maxRssKiB = 0;  // ru_maxrss reported by wait4
};

// Peak and current resident set of a running process, from /proc/<pid>/status (KiB).
struct Resident {
    long peakKiB = 0;  // VmHWM
    long nowKiB = 0;   // VmRSS
};
std::optional<Resident> residentOf(pid_t pid);

// Waits up to `timeout` for `pid` to end, then kills it and reaps it.
Ended reap(pid_t pid, std::chrono::milliseconds timeout);

class XSession {
  public:
    // Connects to `display` and watches the root window's children; throws when the display
    // or the XTest extension is missing.
    explicit XSession(const std::string& display);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Starts `program` with DISPLAY and the `environment` entries (NAME=value, replacing the
    // inherited ones); its output goes to `log`, or nowhere when it is empty.
    Child spawn(const std::string& program, const std::vector<std::string>& environment,
                const std::string& log);

    // Waits for a top-level window of `child` (by _NET_WM_PID) titled `title` to be mapped.
    std::optional<Mapped> waitForMap(const Child& child, const std::string& title,
                                     std::chrono::milliseconds timeout);

    // Where the top left corner of `window` lies on the root window.
    std::pair<int, int> originOf(Window window);

    // Asks the window to close, as a window manager's close box does (WM_DELETE_WINDOW).
    void requestClose(Window window);

    // Moves the pointer to (x, y) on the root window and waits until the server has done it.
    void movePointer(int x, int y);

    // Presses and releases `button` where the pointer is and waits (XSync) until the server
    // has processed both. Returns the instant the press was sent: the program cannot have seen
    // the click before it, so nothing timed from it comes out early.
    Clock::time_point click(unsigned button);

    // Reads a rectangle of the root window.
    Snapshot grab(const Rect& r);

    // Throws away the structure events that have piled up.
    void drainEvents();

  private:
    ::Display* dpy_ = nullptr;
    Window root_ = 0;
    Atom netWmPid_ = 0;
    Atom netWmName_ = 0;
    Atom utf8String_ = 0;
    Atom wmProtocols_ = 0;
    Atom wmDeleteWindow_ = 0;
    std::string display_;

    std::optional<long> pidOf(Window window);
    std::string titleOf(Window window);
};

}  // namespace bench
