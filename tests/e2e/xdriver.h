// A small driver for programs under a real X server (Xvfb in the tests): starts a program, waits
// for its windows through X events, reads their geometry and pixels, and sends real input through
// the XTest extension, the way a user and a window manager would. It needs only Xlib and XTest,
// so the end-to-end tests, benchmarks and input storms can all share it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Xlib stays out of this header: its macros (None, Bool, Status, ...) clash with Qt and others.
struct _XDisplay;

namespace vesk::xdriver {

using WindowId = unsigned long;   // an X window id (Xlib's Window)
using KeySymbol = unsigned long;  // an X keysym (Xlib's KeySym)
using Millis = std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// --- Processes -----------------------------------------------------------------------------------

struct ExitStatus {
    bool exited = false;  // ended through exit(); `code` is valid
    int code = 0;
    int signal = 0;  // the signal that killed it, when !exited

    bool exitedWith(int expected) const { return exited && code == expected; }
    std::string describe() const;
};

// A child process started with fork/exec. The destructor kills it (SIGKILL) and reaps it if it is
// still running, so a failing test never leaves a program behind.
class Process {
  public:
    // Starts `path` with `args` (not counting argv[0]) in the current environment. Throws
    // std::runtime_error if fork fails; a failing exec shows as exit status 127.
    static Process start(const std::string& path, const std::vector<std::string>& args = {});

    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    pid_t pid() const { return pid_; }
    // True until the child has ended (reaps it if it has).
    bool running();
    // Waits up to `timeout` for the child to end; nullopt if it is still running then.
    std::optional<ExitStatus> wait(Millis timeout);
    // SIGKILL and reap; no effect once the child has been reaped.
    void kill();

  private:
    explicit Process(pid_t pid) : pid_(pid) {}
    bool reap(int options);

    pid_t pid_ = -1;
    std::optional<ExitStatus> status_;
};

// --- Pixels --------------------------------------------------------------------------------------

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Largest difference over the three channels.
int channelDistance(Rgb a, Rgb b);

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // row by row

    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    bool empty() const { return pixels.empty(); }
};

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
    // as soon as one has been handled or the time is up.
    void pump(Millis timeout);

    // Every top-level mapped since this connection was opened, in order.
    const std::vector<TopLevel>& mapped() const { return mapped_; }

    // The first top-level, already mapped or mapped within `timeout`, that `match` accepts.
    std::optional<TopLevel> waitForTopLevel(const std::function<bool(const TopLevel&)>& match,
                                            Millis timeout);
    // The program's main window: titled `title`, of process `pid`, transient for no window.
    std::optional<TopLevel> waitForMainWindow(pid_t pid, const std::string& title, Millis timeout);
    // A message box of process `pid` over `main`: another top-level of the same process, either
    // transient for `main` or titled like it. Only one that is still mapped counts.
    std::optional<TopLevel> waitForMessageBox(pid_t pid, WindowId main, Millis timeout);
    // The message boxes over `main` that are mapped now.
    std::vector<TopLevel> messageBoxes(pid_t pid, WindowId main);

    bool isViewable(WindowId window);
    Geometry geometry(WindowId window);
    // The minimum and maximum size from WM_NORMAL_HINTS, if both are set.
    std::optional<std::pair<Size, Size>> sizeLimits(WindowId window);
    std::string title(WindowId window);
    // Whether WM_PROTOCOLS lists WM_DELETE_WINDOW.
    bool acceptsDeleteWindow(WindowId window);

    // The pixels of a rectangle of the window's client area. Throws std::runtime_error if the
    // rectangle is not inside a viewable window.
    Image grab(WindowId window, int x, int y, int width, int height);
    Image grab(WindowId window);

    // Pointer and buttons through XTest, at client-area coordinates of `window`.
    void moveMouse(WindowId window, int x, int y);
    void click(WindowId window, int x, int y, unsigned button = 1);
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
};

}  // namespace vesk::xdriver
