// The driver for programs under a real X server (Xvfb in the tests): waits for their windows
// through X events, reads their geometry and pixels, and sends real input through the XTest
// extension, the way a user and a window manager would. It needs only Xlib and XTest. This is
// the one place that opens a display, sends XTest input and grabs the screen: the end-to-end
// tests, the fault tests, the storm and the benchmark all go through it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "oracle.h"

// Xlib stays out of this header: its macros (None, Bool, Status, ...) clash with Qt and others.
struct _XDisplay;

namespace vesk::xdriver {

// The driver's clock and waits are those of the programs it starts.
using process::Clock;
using process::Millis;

using WindowId = unsigned long;   // an X window id (Xlib's Window)
using KeySymbol = unsigned long;  // an X keysym (Xlib's KeySym)

// --- Pixels --------------------------------------------------------------------------------------

// An 8-bit colour, the same type the oracle gives the game's colours in.
using Rgb = oracle::Rgb;

// Largest difference over the three channels.
int channelDistance(Rgb a, Rgb b);

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // row by row

    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    bool empty() const { return pixels.empty(); }
    // True when every pixel has colour `c`.
    bool uniform(Rgb c) const;
    friend bool operator==(const Image&, const Image&) = default;
};

// The part of `image` at (x, y), `width` x `height`, which must lie inside it.
Image crop(const Image& image, int x, int y, int width, int height);

// Writes `image` as a binary PPM, for a look at what a failed wait saw. False if it cannot.
bool writePpm(const Image& image, const std::string& file);

// --- The X connection ----------------------------------------------------------------------------

struct Geometry {
    int rootX = 0, rootY = 0;  // the client area's top left corner on the screen
    int width = 0, height = 0;
};

struct Size {
    int width = 0, height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// A top-level window as it was when it was mapped.
// One picture of a window icon as _NET_WM_ICON carries it: ARGB words, not premultiplied, rows
// from the top.
struct Icon {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

struct TopLevel {
    WindowId window = 0;        // the client window (below a window manager's frame, if any)
    std::string title;          // _NET_WM_NAME, else WM_NAME
    long pid = -1;              // _NET_WM_PID, -1 if not set
    WindowId transientFor = 0;  // 0: none
    Clock::time_point mappedAt;
};

class Display {
  public:
    // Opens `name` (nullptr: $DISPLAY) and starts watching the root window for top-level windows
    // being mapped. Open it before starting the program so that no map is missed. Throws
    // std::runtime_error if the display cannot be opened or lacks XTest.
    explicit Display(const char* name = nullptr);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    _XDisplay* raw() const { return dpy_; }
    WindowId root() const { return root_; }

    // Reads the events that arrive within `timeout` (at least those already queued) and returns
    // as soon as one has been handled, the time is up, or `alsoFd` (if >= 0) becomes readable.
    void pump(Millis timeout, int alsoFd = -1);

    // Every top-level mapped since this connection was opened, in order.
    const std::vector<TopLevel>& mapped() const { return mapped_; }
    // How many top-levels were mapped and already destroyed when their map was read, so that
    // nothing of them is known (a box dismissed at once on a busy machine may be one).
    std::size_t vanished() const { return vanished_; }

    // The first top-level, already mapped or mapped within `timeout`, that `match` accepts.
    // When `program` is given and ends meanwhile, throws ProgramEnded at once.
    std::optional<TopLevel> waitForTopLevel(const std::function<bool(const TopLevel&)>& match,
                                            Millis timeout, process::Process* program = nullptr);
    // The program's main window: titled `title`, of `program`, transient for no window. Throws
    // ProgramEnded as soon as the program ends without it.
    std::optional<TopLevel> waitForMainWindow(process::Process& program, const std::string& title,
                                              Millis timeout);
    // A message box of `program` over `main`: another top-level of the same process, either
    // transient for `main` or titled like it. Only one that is still mapped counts. Throws
    // ProgramEnded as soon as the program ends without it.
    std::optional<TopLevel> waitForMessageBox(process::Process& program, WindowId main,
                                              Millis timeout);
    // The message boxes over `main` that are mapped now.
    std::vector<TopLevel> messageBoxes(pid_t pid, WindowId main);

    bool isViewable(WindowId window);
    Geometry geometry(WindowId window);
    // The minimum and maximum size from WM_NORMAL_HINTS, if both are set.
    std::optional<std::pair<Size, Size>> sizeLimits(WindowId window);
    std::string title(WindowId window);
    // Whether WM_PROTOCOLS lists WM_DELETE_WINDOW.
    bool acceptsDeleteWindow(WindowId window);
    // The pictures _NET_WM_ICON holds, in its order; empty if there is none or it is malformed.
    std::vector<Icon> icons(WindowId window);

    // The pixels of a rectangle of the window's client area (of the screen for the root window),
    // read in one request. Throws std::runtime_error if the rectangle is not inside a viewable
    // window.
    Image grab(WindowId window, int x, int y, int width, int height);
    Image grab(WindowId window);

    // Pointer and buttons through XTest, at client-area coordinates of `window`.
    void moveMouse(WindowId window, int x, int y);
    void click(WindowId window, int x, int y, unsigned button = 1);
    // Presses and releases `button` where the pointer is and waits until the server has handled
    // both. Returns the instant the press was sent: the program cannot have seen the click
    // before it, so nothing timed from it comes out early.
    Clock::time_point clickHere(unsigned button = 1);
    void pressButton(unsigned button);
    void releaseButton(unsigned button);

    // Keys through XTest, by keysym or by keysym name ("space", "Return", "a", "Escape").
    // Throws std::invalid_argument for a name that is no keysym or a key the keyboard lacks.
    static KeySymbol keysym(const std::string& name);
    void tapKey(KeySymbol keysym);
    void tapKey(const std::string& keysymName);
    void pressKey(KeySymbol keysym);
    void releaseKey(KeySymbol keysym);

    // Gives `window` the keyboard focus as a window manager does when it activates a window.
    void focus(WindowId window);
    WindowId inputFocus();

    // The window manager's close box: a WM_DELETE_WINDOW ClientMessage sent to `window`.
    void sendDeleteWindow(WindowId window);

    // Waits until the server has handled every request sent so far.
    void sync();

  private:
    void handleMap(WindowId window);
    TopLevel describe(WindowId mappedWindow);
    WindowId clientOf(WindowId window, int depth);
    std::optional<long> cardinal(WindowId window, const char* property);
    unsigned keycode(KeySymbol keysym);
    unsigned long atom(const char* name);

    _XDisplay* dpy_ = nullptr;
    WindowId root_ = 0;
    std::vector<TopLevel> mapped_;
    std::size_t vanished_ = 0;
};

}  // namespace vesk::xdriver
