/*
 * Runs benchmark sessions against a private X server: VirtualServer starts Xvfb and learns its
 * display number, and XSession connects to that display, spawns a program with DISPLAY pointing at
 * it, waits for its window to map, injects pointer input through XTest and reads pixels back from
 * the root window. The free process helpers read resident memory from /proc and reap children with
 * a deadline that escalates to SIGKILL. The intended order is server, session, spawn, waitForMap,
 * then input and grab calls. The session selects SubstructureNotify on the root in its
 * constructor, so map events queue from the start, and drainEvents discards stale ones.
 */
#include "x_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace bench {

namespace {

// Appends strerror only when errno is nonzero, so callers with no OS error set errno to 0 first to
// keep a stale code out of the message.
std::runtime_error failure(const std::string& what) {
    return std::runtime_error(what + (errno != 0 ? std::string(": ") + std::strerror(errno) : ""));
}

int remainingMs(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Clamps a passed deadline to 0 so poll returns at once; a negative timeout would make poll
    // block indefinitely.
    return left < 0 ? 0 : static_cast<int>(left);
}

// The inherited environment with `overrides` (NAME=value) put in place of same-named entries.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& overrides) {
    // Names are compared up to the first '='. For example, overrides {"DISPLAY=:5"} drops an
    // inherited "DISPLAY=:0", and ":5" is appended at the end.
    std::vector<std::string> merged;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& o : overrides) {
            replaced = replaced || o.substr(0, o.find('=')) == name;
        }
        if (!replaced) {
            merged.push_back(entry);
        }
    }
    merged.insert(merged.end(), overrides.begin(), overrides.end());
    return merged;
}

// The returned pointers point into the strings' own buffers, so `strings` must outlive the result
// and must not be resized. The trailing nullptr terminates the list as argv and envp require.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings) {
        result.push_back(s.data());
    }
    result.push_back(nullptr);
    return result;
}

}  // namespace

// Fractional milliseconds, negative when `to` precedes `from`.
double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void sleepFor(std::chrono::microseconds duration) {
    std::this_thread::sleep_for(duration);
}

int distance(Rgb a, Rgb b) {
    // The channels are promoted to int before subtracting, so there is no wraparound. The sum
    // ranges from 0 to 765; for example, (10,20,30) against (20,20,0) gives 10+0+30=40.
    auto d = [](std::uint8_t x, std::uint8_t y) { return x > y ? x - y : y - x; };
    return d(a.r, b.r) + d(a.g, b.g) + d(a.b, b.b);
}

// An empty snapshot counts as uniform.
bool Snapshot::uniform(Rgb c) const {
    for (const Rgb& p : pixels) {
        if (!(p == c)) {
            return false;
        }
    }
    return true;
}

// ---- VirtualServer

VirtualServer::VirtualServer() {
    int fds[2];
    if (pipe(fds) != 0) {
        throw failure("pipe");
    }
    // Only the read end is close-on-exec; the write end is passed to Xvfb by number through
    // -displayfd and must stay inheritable.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    std::vector<std::string> args = {"Xvfb",      "-displayfd", std::to_string(fds[1]),
                                     "-screen",   "0",          "1024x768x24",
                                     "-nolisten", "tcp",        "-noreset",
                                     "-br"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv = pointers(args);
    // posix_spawnp searches PATH for Xvfb. It returns an error code instead of setting errno,
    // hence the copy below.
    const int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Closing the parent's write copy lets read see EOF if Xvfb exits, instead of waiting out the
    // whole deadline.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        errno = rc;
        throw failure("cannot start Xvfb");
    }
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    // Reads one byte at a time until newline, EOF, error or the 15 s deadline; output "5\n" gives
    // the display ":5".
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, remainingMs(deadline)) <= 0) {
            break;
        }
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n') {
            break;
        }
        number += c;
    }
    close(fds[0]);
    // On failure the server is terminated and reaped so no stray Xvfb remains.
    if (number.empty()) {
        kill(pid_, SIGTERM);
        reap(pid_, std::chrono::milliseconds(2000));
        errno = 0;
        throw failure("Xvfb did not report a display");
    }
    display_ = ":" + number;
}

VirtualServer::~VirtualServer() {
    // Sends SIGTERM, then allows 3 s before reap escalates to SIGKILL.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        reap(pid_, std::chrono::milliseconds(3000));
    }
}

// ---- processes

std::optional<Resident> residentOf(pid_t pid) {
    // Returns nullopt when the status file cannot be opened or has no VmHWM line; VmRSS alone does
    // not count.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    if (!status) {
        return std::nullopt;
    }
    Resident r;
    bool seen = false;
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            // substr(6) drops the label; stol skips the leading whitespace and stops before " kB",
            // so values stay in kilobytes.
            r.peakKiB = std::stol(line.substr(6));
            seen = true;
        } else if (line.rfind("VmRSS:", 0) == 0) {
            r.nowKiB = std::stol(line.substr(6));
        }
    }
    return seen ? std::optional<Resident>(r) : std::nullopt;
}

// Polls wait4 without blocking every 2 ms. A result of 0 means the child is still running.
Ended reap(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    Ended ended;
    rusage usage{};
    for (;;) {
        const pid_t got = wait4(pid, &ended.status, WNOHANG, &usage);
        // EINTR retries. Any other error ends the loop with usage left zeroed, for example when
        // the child was already reaped.
        if (got == pid || (got < 0 && errno != EINTR)) {
            break;
        }
        if (Clock::now() >= deadline) {
            // At the deadline the child is killed and then waited for with blocking, so it is
            // always collected.
            kill(pid, SIGKILL);
            wait4(pid, &ended.status, 0, &usage);
            break;
        }
        sleepFor(std::chrono::milliseconds(2));
    }
    // On Linux, ru_maxrss is in kilobytes.
    ended.maxRssKiB = usage.ru_maxrss;
    return ended;
}

// ---- XSession

XSession::XSession(const std::string& display) : display_(display) {
    dpy_ = XOpenDisplay(display.c_str());
    if (dpy_ == nullptr) {
        errno = 0;
        throw failure("cannot open display " + display);
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // XTest is required by movePointer and click, so the constructor refuses displays without it.
    if (!XTestQueryExtension(dpy_, &eventBase, &errorBase, &major, &minor)) {
        XCloseDisplay(dpy_);
        errno = 0;
        throw failure("the display has no XTest extension");
    }
    root_ = DefaultRootWindow(dpy_);
    netWmPid_ = XInternAtom(dpy_, "_NET_WM_PID", False);
    netWmName_ = XInternAtom(dpy_, "_NET_WM_NAME", False);
    utf8String_ = XInternAtom(dpy_, "UTF8_STRING", False);
    wmProtocols_ = XInternAtom(dpy_, "WM_PROTOCOLS", False);
    wmDeleteWindow_ = XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
    // Selecting SubstructureNotify on the root delivers a MapNotify for every top-level window,
    // which waitForMap relies on. XSync makes the selection effective before any program is
    // spawned.
    XSelectInput(dpy_, root_, SubstructureNotifyMask);
    XSync(dpy_, False);
}

XSession::~XSession() {
    XCloseDisplay(dpy_);
}

Child XSession::spawn(const std::string& program, const std::vector<std::string>& environment,
                      const std::string& log) {
    std::vector<std::string> overrides = environment;
    // DISPLAY is added last so the child always targets this session's server.
    overrides.push_back("DISPLAY=" + display_);
    std::vector<std::string> env = mergedEnvironment(overrides);
    std::vector<std::string> args = {program};
    // argv holds only the program name; the child gets no arguments.
    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp = pointers(env);

    const std::string out = log.empty() ? "/dev/null" : log;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The log is appended to, and created with mode 0644 less the umask. It must be opened on fd 1
    // before the dup2 that copies it onto stderr.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);

    Child child;
    // The start time is taken before spawning, so launch measurements include the spawn cost.
    child.started = Clock::now();
    const int rc =
        posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        errno = rc;
        throw failure("cannot start " + program);
    }
    return child;
}

std::optional<long> XSession::pidOf(Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<long> pid;
    // Asks for exactly one 32-bit CARDINAL. Xlib hands format-32 data back as an array of long,
    // which is why it is read as long.
    if (XGetWindowProperty(dpy_, window, netWmPid_, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 32 && count == 1) {
        pid = *reinterpret_cast<long*>(data);
    }
    // The property data is freed even when the checks above rejected it.
    if (data != nullptr) {
        XFree(data);
    }
    return pid;
}

std::string XSession::titleOf(Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // The length is given in 32-bit units: 256 covers 1024 bytes, and longer titles are truncated.
    // An empty result falls back to legacy WM_NAME.
    if (XGetWindowProperty(dpy_, window, netWmName_, 0, 256, False, utf8String_, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 8) {
        title.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    if (title.empty()) {
        char* name = nullptr;
        if (XFetchName(dpy_, window, &name) != 0 && name != nullptr) {
            title = name;
            XFree(name);
        }
    }
    return title;
}

std::optional<Mapped> XSession::waitForMap(const Child& child, const std::string& title,
                                           std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Every queued event is consumed, and non-matching ones are discarded. The map time is
        // recorded when the event is dequeued, not when the server sent it.
        while (XPending(dpy_) > 0) {
            XEvent ev;
            XNextEvent(dpy_, &ev);
            if (ev.type != MapNotify || ev.xmap.event != root_) {
                continue;
            }
            const Clock::time_point at = Clock::now();
            const Window w = ev.xmap.window;
            if (pidOf(w) == child.pid && titleOf(w) == title) {
                return Mapped{w, at};
            }
        }
        siginfo_t info{};
        // WNOWAIT detects the exit but leaves the child unreaped, so reap can still collect its
        // status and rusage.
        if (waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == child.pid) {
            return std::nullopt;  // ended without showing the window
        }
        const int left = remainingMs(deadline);
        if (left == 0) {
            return std::nullopt;
        }
        pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
        // Waits at most 50 ms on the X connection so the child's exit is rechecked regularly;
        // XPending then reads whatever arrived.
        poll(&p, 1, left < 50 ? left : 50);
    }
}

std::pair<int, int> XSession::originOf(Window window) {
    int x = 0, y = 0;
    Window child = 0;
    // Translates the window's (0,0) into root coordinates. Failure is not checked, so the result
    // falls back to (0,0).
    XTranslateCoordinates(dpy_, window, root_, 0, 0, &x, &y, &child);
    return {x, y};
}

void XSession::requestClose(Window window) {
    // Sends a WM_DELETE_WINDOW protocol message straight to the window. XFlush pushes it out
    // without waiting for a reply.
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = wmProtocols_;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(wmDeleteWindow_);
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy_, window, False, NoEventMask, &ev);
    XFlush(dpy_);
}

void XSession::movePointer(int x, int y) {
    // Screen -1 means the current screen. XSync ensures the server has processed the motion before
    // returning.
    XTestFakeMotionEvent(dpy_, -1, x, y, CurrentTime);
    XSync(dpy_, False);
}

Clock::time_point XSession::click(unsigned button) {
    // The timestamp is taken before the press, and press and release are sent back to back.
    const Clock::time_point sent = Clock::now();
    XTestFakeButtonEvent(dpy_, button, True, CurrentTime);
    XTestFakeButtonEvent(dpy_, button, False, CurrentTime);
    XSync(dpy_, False);
    return sent;
}

Snapshot XSession::grab(const Rect& r) {
    // If XGetImage returns null, grab throws.
    XImage* image = XGetImage(dpy_, root_, r.x, r.y, static_cast<unsigned>(r.width),
                              static_cast<unsigned>(r.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        throw std::runtime_error("XGetImage failed");
    }
    Snapshot s;
    s.width = r.width;
    s.height = r.height;
    s.pixels.reserve(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height));
    // The fast path covers 32 bpp little-endian 0xRRGGBB, where memory holds B,G,R,X, so p[2] is
    // red.
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                        image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
                        image->blue_mask == 0xff;
    for (int y = 0; y < r.height; ++y) {
        // Rows are stepped by bytes_per_line because scanlines may be padded beyond width*4.
        const auto* row = reinterpret_cast<const std::uint8_t*>(image->data) +
                          static_cast<std::ptrdiff_t>(y) * image->bytes_per_line;
        for (int x = 0; x < r.width; ++x) {
            if (direct) {
                const std::uint8_t* p = row + 4 * x;
                s.pixels.push_back({p[2], p[1], p[0]});
            } else {
                // The fallback assumes the same 8-bit red, green and blue positions in the pixel
                // value.
                const unsigned long v = XGetPixel(image, x, y);
                s.pixels.push_back({static_cast<std::uint8_t>((v >> 16) & 0xff),
                                    static_cast<std::uint8_t>((v >> 8) & 0xff),
                                    static_cast<std::uint8_t>(v & 0xff)});
            }
        }
    }
    XDestroyImage(image);
    return s;
}

void XSession::drainEvents() {
    // Discards everything already queued, such as earlier MapNotify events, so a later waitForMap
    // cannot match a stale window.
    while (XPending(dpy_) > 0) {
        XEvent ev;
        XNextEvent(dpy_, &ev);
    }
}

}  // namespace bench
