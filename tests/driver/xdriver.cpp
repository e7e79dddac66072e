/*
 * Wraps an Xlib connection that has the XTest extension for a test driver: pixel helpers (channel
 * distance, crop, PPM output), window queries, screen grabs, and synthetic pointer and key input.
 * Protocol errors go to a process-wide recording handler, and ErrorTrap brackets requests with
 * XSync, so a window that vanished yields an empty or false result, or an exception, instead of
 * ending the process. The constructor selects substructure events on the root, and pump drains
 * them; handleMap describes each on-screen mapped window into mapped_. waitForTopLevel and its
 * main-window and message-box variants scan that list while pumping, until a match, the program's
 * end or the deadline.
 */
#include "xdriver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace vesk::xdriver {

namespace {

// Xlib reports protocol errors through one process-wide handler. The driver's requests can fail
// only because a window went away meanwhile (a program ending, a box closing), so errors are
// recorded for the request that asked instead of ending the process as Xlib's default would.
int lastErrorCode = 0;

// Only the latest code is kept, which is enough for a trap to know that something failed; Xlib
// ignores the return value.
int recordError(::Display*, XErrorEvent* error) {
    lastErrorCode = error->error_code;
    return 0;
}

// Collects the errors of the requests made during its lifetime.
class ErrorTrap {
  public:
    explicit ErrorTrap(::Display* dpy) : dpy_(dpy) {
        // Syncing first collects errors of earlier requests, so they are cleared here and not
        // blamed on this trap's requests.
        XSync(dpy_, False);
        lastErrorCode = 0;
    }
    bool failed() {
        // The sync makes the server's replies and errors for the trap's requests arrive before the
        // code is read.
        XSync(dpy_, False);
        return lastErrorCode != 0;
    }

  private:
    ::Display* dpy_;
};

// The 8-bit value of the channel `mask` selects in a TrueColor pixel.
std::uint8_t channel(unsigned long pixel, unsigned long mask) {
    // A zero mask means the visual has no such channel; without this check the shift loop below
    // would never end.
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    // Finds the lowest set bit. For a 5-bit mask of 0xf800, the shift is 11 and max is 31, so a
    // raw 16 scales to 16*255/31 = 131.
    while (((mask >> shift) & 1UL) == 0) {
        ++shift;
    }
    const unsigned long max = mask >> shift;
    const unsigned long value = (pixel & mask) >> shift;
    return static_cast<std::uint8_t>(value * 255 / max);
}

}  // namespace

// --- Pixels --------------------------------------------------------------------------------------

int channelDistance(Rgb a, Rgb b) {
    // The largest difference on any one channel. For example, (10,20,30) against (12,15,30) gives
    // 5.
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

bool Image::uniform(Rgb c) const {
    // An image with no pixels counts as uniform in any colour.
    return std::all_of(pixels.begin(), pixels.end(), [c](Rgb p) { return p == c; });
}

// The rectangle must lie within `image`; nothing here checks its bounds.
Image crop(const Image& image, int x, int y, int width, int height) {
    Image part;
    part.width = width;
    part.height = height;
    part.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = y; row < y + height; ++row) {
        // Pixels are stored row-major, so a row starts at row*width and the crop begins x pixels
        // into it.
        const auto from = image.pixels.begin() + static_cast<std::ptrdiff_t>(row) * image.width + x;
        part.pixels.insert(part.pixels.end(), from, from + width);
    }
    return part;
}

bool writePpm(const Image& image, const std::string& file) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    // The binary PPM header gives the dimensions and a maximum of 255, followed by three bytes per
    // pixel, row by row.
    std::fprintf(f, "P6\n%d %d\n255\n", image.width, image.height);
    for (const Rgb& p : image.pixels) {
        const unsigned char rgb[3] = {p.r, p.g, p.b};
        std::fwrite(rgb, 1, 3, f);
    }
    // The result depends on fclose, which flushes the buffered pixel data.
    return std::fclose(f) == 0;
}

// --- The X connection ----------------------------------------------------------------------------

Display::Display(const char* name) {
    // A null name makes Xlib use DISPLAY, which the error message below echoes.
    dpy_ = XOpenDisplay(name);
    if (dpy_ == nullptr) {
        const char* shown = name ? name : std::getenv("DISPLAY");
        throw std::runtime_error(std::string("cannot open display ") + (shown ? shown : "(unset)"));
    }
    // A started program must not inherit the connection.
    fcntl(ConnectionNumber(dpy_), F_SETFD, FD_CLOEXEC);
    int eventBase, errorBase, major, minor;
    // Fake input needs XTest. The connection is closed here because the destructor does not run
    // when a constructor throws.
    if (!XTestQueryExtension(dpy_, &eventBase, &errorBase, &major, &minor)) {
        XCloseDisplay(dpy_);
        throw std::runtime_error("the X server lacks the XTest extension");
    }
    // Replaces Xlib's default handler, which exits, for every connection in the process.
    XSetErrorHandler(recordError);
    root_ = DefaultRootWindow(dpy_);
    // Substructure notification on the root reports the mapping of its children, meaning top-level
    // windows or window-manager frames, which pump passes to handleMap.
    XSelectInput(dpy_, root_, SubstructureNotifyMask);
    // Makes the selection take effect before any program is started, so no early map is missed.
    XSync(dpy_, False);
}

Display::~Display() {
    XCloseDisplay(dpy_);
}

unsigned long Display::atom(const char* name) {
    return XInternAtom(dpy_, name, False);
}

void Display::pump(Millis timeout, int alsoFd) {
    // Blocks only when nothing is queued, until the X socket or `alsoFd` is readable or the
    // timeout ends. A negative timeout is clamped to 0, because poll treats a negative timeout as
    // an endless wait.
    if (XPending(dpy_) == 0) {
        pollfd pfds[2] = {{ConnectionNumber(dpy_), POLLIN, 0}, {alsoFd, POLLIN, 0}};
        poll(pfds, alsoFd >= 0 ? 2 : 1,
             static_cast<int>(std::max<Millis::rep>(0, timeout.count())));
    }
    while (XPending(dpy_) > 0) {
        XEvent event;
        XNextEvent(dpy_, &event);
        // Map events from other windows that select structure events are skipped; only children of
        // the root are recorded.
        if (event.type == MapNotify && event.xmap.event == root_) {
            handleMap(event.xmap.window);
        }
    }
}

// Left out: a window wholly outside the screen, which nobody sees, and one already destroyed
// when its map is read, whose owner can no longer be told. Wine maps such 1x1 windows at
// (-1, -1) for its own housekeeping, some only for a moment.
void Display::handleMap(WindowId window) {
    XWindowAttributes a{};
    ErrorTrap trap(dpy_);
    // The window may be destroyed before its attributes are read; such windows are only counted in
    // vanished_.
    const bool exists = XGetWindowAttributes(dpy_, window, &a) != 0 && !trap.failed();
    if (!exists) {
        ++vanished_;
        return;
    }
    // Skips windows lying wholly off-screen. A 1x1 window at (-1,-1) has x+width = 0 and is
    // skipped.
    if (a.x + a.width <= 0 || a.y + a.height <= 0 || a.x >= WidthOfScreen(a.screen) ||
        a.y >= HeightOfScreen(a.screen)) {
        return;
    }
    mapped_.push_back(describe(window));
}

// Reads a single 32-bit CARDINAL item. The result is empty when the item is absent, of another
// type or format, longer, or the request failed.
std::optional<long> Display::cardinal(WindowId window, const char* property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ErrorTrap trap(dpy_);
    const int result = XGetWindowProperty(dpy_, window, atom(property), 0, 1, False, XA_CARDINAL,
                                          &type, &format, &count, &after, &data);
    std::optional<long> value;
    if (!trap.failed() && result == Success && data != nullptr && format == 32 && count == 1) {
        // Xlib delivers format-32 property data as an array of long, whatever the width of long.
        value = *reinterpret_cast<long*>(data);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return value;
}

std::string Display::title(WindowId window) {
    ErrorTrap trap(dpy_);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    // Asks for up to 1024 32-bit units of the UTF-8 title; WM_NAME through XFetchName serves when
    // this title is empty.
    if (XGetWindowProperty(dpy_, window, atom("_NET_WM_NAME"), 0, 1024, False, atom("UTF8_STRING"),
                           &type, &format, &count, &after, &data) == Success &&
        data != nullptr && format == 8) {
        text.assign(reinterpret_cast<char*>(data), count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    if (text.empty()) {
        char* name = nullptr;
        if (XFetchName(dpy_, window, &name) && name != nullptr) {
            text = name;
            XFree(name);
        }
    }
    // One trap covers both lookups, and any error during them gives an empty title.
    return trap.failed() ? std::string() : text;
}

// The window that carries the client's properties: `window` itself, or below a window manager's
// frame the first descendant that has a name.
WindowId Display::clientOf(WindowId window, int depth) {
    // Depth bounds the descent below the window; describe starts it at 3.
    if (!title(window).empty() || depth == 0) {
        return window;
    }
    ErrorTrap trap(dpy_);
    Window rootReturn, parent;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy_, window, &rootReturn, &parent, &children, &count) || trap.failed()) {
        return window;
    }
    // The list is copied and freed before recursing, so that no Xlib buffer is held across the
    // nested requests.
    std::vector<Window> list(children, children + count);
    if (children != nullptr) {
        XFree(children);
    }
    // Searches depth-first in XQueryTree's order, bottom of the stack first; the first descendant
    // with a title wins.
    for (Window child : list) {
        const WindowId found = clientOf(child, depth - 1);
        if (!title(found).empty()) {
            return found;
        }
    }
    // When nothing below has a title, the window passed in is returned.
    return window;
}

TopLevel Display::describe(WindowId mappedWindow) {
    TopLevel top;
    // This is when pump read the map, which can be later than when the server mapped the window.
    top.mappedAt = Clock::now();
    top.window = clientOf(mappedWindow, 3);
    top.title = title(top.window);
    // A window with no _NET_WM_PID gets -1, so it never matches a real pid.
    top.pid = cardinal(top.window, "_NET_WM_PID").value_or(-1);
    ErrorTrap trap(dpy_);
    Window transient = None;
    if (XGetTransientForHint(dpy_, top.window, &transient) && !trap.failed()) {
        top.transientFor = transient;
    }
    return top;
}

std::optional<TopLevel> Display::waitForTopLevel(const std::function<bool(const TopLevel&)>& match,
                                                 Millis timeout, process::Process* program) {
    const auto deadline = Clock::now() + timeout;
    std::size_t checked = 0;
    for (;;) {
        // `checked` starts at 0, so windows mapped before the call can match. It persists across
        // pumps, so each entry is tried only once.
        for (; checked < mapped_.size(); ++checked) {
            if (match(mapped_[checked])) {
                return mapped_[checked];
            }
        }
        if (program != nullptr) {
            // The list is scanned before the status check, so a window that appeared before the
            // program ended still matches.
            if (const auto status = program->status()) {
                throw process::ProgramEnded("its window", *status);
            }
        }
        // Rounds up, so 0.3 ms left becomes 1 ms instead of ending the wait early.
        const auto left = std::chrono::ceil<Millis>(deadline - Clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        // Without a pidfd the program's end is looked for every 50 ms.
        const bool watchEnd = program != nullptr && program->endedFd() >= 0;
        // With no program, or one with a pidfd, the whole remaining time is waited, and the pidfd
        // wakes poll when the program ends. Otherwise each wait is capped at 50 ms, so the status
        // can be checked again.
        pump(program == nullptr || watchEnd ? left : std::min(left, Millis(50)),
             watchEnd ? program->endedFd() : -1);
    }
}

std::optional<TopLevel> Display::waitForMainWindow(process::Process& program,
                                                   const std::string& title, Millis timeout) {
    const pid_t pid = program.pid();
    return waitForTopLevel(
        [&](const TopLevel& top) {
            // The main window has the program's pid, exactly the given title, and no transient-for
            // hint.
            return top.pid == pid && top.title == title && top.transientFor == None;
        },
        timeout, &program);
}

std::optional<TopLevel> Display::waitForMessageBox(process::Process& program, WindowId main,
                                                   Millis timeout) {
    const pid_t pid = program.pid();
    const std::string mainTitle = title(main);
    return waitForTopLevel(
        [&](const TopLevel& top) {
            // A box belongs to the program, is not the main window, is transient for it or shares
            // its non-empty title, and is viewable at this moment.
            return top.pid == pid && top.window != main &&
                   (top.transientFor == main || (!mainTitle.empty() && top.title == mainTitle)) &&
                   isViewable(top.window);
        },
        timeout, &program);
}

std::vector<TopLevel> Display::messageBoxes(pid_t pid, WindowId main) {
    // Takes in maps already queued without waiting for new ones.
    pump(Millis(0));
    const std::string mainTitle = title(main);
    std::vector<TopLevel> boxes;
    for (const TopLevel& top : mapped_) {
        if (top.pid == pid && top.window != main &&
            (top.transientFor == main || (!mainTitle.empty() && top.title == mainTitle)) &&
            isViewable(top.window) &&
            std::none_of(boxes.begin(), boxes.end(),
                         [&](const TopLevel& b) { return b.window == top.window; })) {
            boxes.push_back(top);
        }
    }
    return boxes;
}

bool Display::isViewable(WindowId window) {
    ErrorTrap trap(dpy_);
    XWindowAttributes attributes;
    const Status ok = XGetWindowAttributes(dpy_, window, &attributes);
    // IsViewable requires the window and all of its ancestors to be mapped.
    return !trap.failed() && ok && attributes.map_state == IsViewable;
}

Geometry Display::geometry(WindowId window) {
    ErrorTrap trap(dpy_);
    XWindowAttributes attributes;
    Geometry g;
    Window child;
    if (!XGetWindowAttributes(dpy_, window, &attributes) ||
        !XTranslateCoordinates(dpy_, window, root_, 0, 0, &g.rootX, &g.rootY, &child) ||
        trap.failed()) {
        throw std::runtime_error("no such window");
    }
    g.width = attributes.width;
    g.height = attributes.height;
    return g;
}

std::optional<std::pair<Size, Size>> Display::sizeLimits(WindowId window) {
    ErrorTrap trap(dpy_);
    XSizeHints hints{};
    long supplied = 0;
    if (!XGetWMNormalHints(dpy_, window, &hints, &supplied) || trap.failed() ||
        (hints.flags & (PMinSize | PMaxSize)) != (PMinSize | PMaxSize)) {
        return std::nullopt;
    }
    return std::pair{Size{hints.min_width, hints.min_height},
                     Size{hints.max_width, hints.max_height}};
}

bool Display::acceptsDeleteWindow(WindowId window) {
    ErrorTrap trap(dpy_);
    Atom* protocols = nullptr;
    int count = 0;
    bool found = false;
    if (XGetWMProtocols(dpy_, window, &protocols, &count) && !trap.failed()) {
        const Atom wanted = atom("WM_DELETE_WINDOW");
        // This is true only if WM_DELETE_WINDOW is among the protocols the window lists.
        found = std::find(protocols, protocols + count, wanted) != protocols + count;
    }
    if (protocols != nullptr) {
        XFree(protocols);
    }
    return found;
}

std::vector<Icon> Display::icons(WindowId window) {
    ErrorTrap trap(dpy_);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Up to 4 MiB of 32-bit items, beyond any icon a program sets.
    const int result = XGetWindowProperty(dpy_, window, atom("_NET_WM_ICON"), 0, 1L << 20, False,
                                          XA_CARDINAL, &type, &format, &count, &after, &data);
    std::vector<Icon> icons;
    if (!trap.failed() && result == Success && data != nullptr && format == 32) {
        // Xlib hands 32-bit items over as longs.
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        // Each icon in _NET_WM_ICON is its width, its height, and then width*height ARGB values;
        // icons follow one another to the end.
        for (unsigned long at = 0; at + 2 <= count;) {
            Icon icon{static_cast<int>(items[at]), static_cast<int>(items[at + 1]), {}};
            const unsigned long pixels = items[at] * items[at + 1];
            at += 2;
            // The pixel count is checked against the items left. For example, with count 18 and a
            // 4x4 icon, `at` is 2 and 16 ≤ 16 passes.
            if (icon.width <= 0 || icon.height <= 0 || pixels > count - at) {
                // One malformed entry discards every icon, including those read before it.
                icons.clear();
                break;
            }
            for (unsigned long i = 0; i < pixels; ++i) {
                // Each long carries one 32-bit ARGB value, so truncating it keeps that value.
                icon.argb.push_back(static_cast<std::uint32_t>(items[at + i]));
            }
            at += pixels;
            icons.push_back(std::move(icon));
        }
    }
    if (data != nullptr) {
        XFree(data);
    }
    return icons;
}

Image Display::grab(WindowId window, int x, int y, int width, int height) {
    // One round trip: XGetImage waits for its reply, and returns null when the server answers
    // with an error instead (which the recording handler takes), so no trap is needed.
    XImage* raw = XGetImage(dpy_, window, x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
    // A failed grab throws runtime_error, which watchRegions takes to mean that the window has
    // gone.
    if (raw == nullptr) {
        throw std::runtime_error("cannot grab " + std::to_string(width) + "x" +
                                 std::to_string(height) + "+" + std::to_string(x) + "+" +
                                 std::to_string(y) + " of the window");
    }
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    auto out = image.pixels.begin();
    // The usual TrueColor layout is read straight from the reply; any other through XGetPixel.
    const bool direct = raw->bits_per_pixel == 32 && raw->byte_order == LSBFirst &&
                        raw->red_mask == 0xff0000 && raw->green_mask == 0xff00 &&
                        raw->blue_mask == 0xff;
    for (int row = 0; row < height; ++row) {
        // Rows are addressed by bytes_per_line, which can exceed the pixel bytes because of
        // padding.
        const auto* line = reinterpret_cast<const std::uint8_t*>(raw->data) +
                           static_cast<std::ptrdiff_t>(row) * raw->bytes_per_line;
        for (int col = 0; col < width; ++col, ++out) {
            if (direct) {
                const std::uint8_t* p = line + 4 * col;
                *out = Rgb{p[2], p[1], p[0]};
            } else {
                const unsigned long pixel = XGetPixel(raw, col, row);
                *out = Rgb{channel(pixel, raw->red_mask), channel(pixel, raw->green_mask),
                           channel(pixel, raw->blue_mask)};
            }
        }
    }
    // Frees the image's pixel data as well as the XImage itself.
    XDestroyImage(raw);
    return image;
}

Image Display::grab(WindowId window) {
    // geometry throws "no such window" if the window has gone, before any grab is tried.
    const Geometry g = geometry(window);
    return grab(window, 0, 0, g.width, g.height);
}

void Display::moveMouse(WindowId window, int x, int y) {
    int rootX = 0, rootY = 0;
    Window child;
    ErrorTrap trap(dpy_);
    // XTest motion takes screen coordinates, so the window-relative point is first translated to
    // the root.
    if (!XTranslateCoordinates(dpy_, window, root_, x, y, &rootX, &rootY, &child) ||
        trap.failed()) {
        throw std::runtime_error("no such window");
    }
    XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), rootX, rootY, CurrentTime);
    // Syncing makes the event reach the server before the call returns.
    XSync(dpy_, False);
}

void Display::pressButton(unsigned button) {
    XTestFakeButtonEvent(dpy_, button, True, CurrentTime);
    XSync(dpy_, False);
}

void Display::releaseButton(unsigned button) {
    XTestFakeButtonEvent(dpy_, button, False, CurrentTime);
    XSync(dpy_, False);
}

Clock::time_point Display::clickHere(unsigned button) {
    // The time is taken before sending. Press and release go out in one flush, with no pause
    // between them.
    const Clock::time_point sent = Clock::now();
    XTestFakeButtonEvent(dpy_, button, True, CurrentTime);
    XTestFakeButtonEvent(dpy_, button, False, CurrentTime);
    XSync(dpy_, False);
    return sent;
}

void Display::click(WindowId window, int x, int y, unsigned button) {
    moveMouse(window, x, y);
    // Each step syncs separately, unlike clickHere.
    pressButton(button);
    releaseButton(button);
}

KeySymbol Display::keysym(const std::string& name) {
    const KeySym sym = XStringToKeysym(name.c_str());
    // An unknown name gives NoSymbol and throws.
    if (sym == NoSymbol) {
        throw std::invalid_argument("no keysym named " + name);
    }
    return sym;
}

unsigned Display::keycode(KeySymbol keysym) {
    const KeyCode code = XKeysymToKeycode(dpy_, keysym);
    // Code 0 means the current keymap has no key for this keysym.
    if (code == 0) {
        throw std::invalid_argument("no key for keysym " + std::to_string(keysym));
    }
    return code;
}

void Display::pressKey(KeySymbol keysym) {
    XTestFakeKeyEvent(dpy_, keycode(keysym), True, CurrentTime);
    XSync(dpy_, False);
}

void Display::releaseKey(KeySymbol keysym) {
    XTestFakeKeyEvent(dpy_, keycode(keysym), False, CurrentTime);
    XSync(dpy_, False);
}

void Display::tapKey(KeySymbol keysym) {
    pressKey(keysym);
    releaseKey(keysym);
}

void Display::tapKey(const std::string& keysymName) {
    tapKey(keysym(keysymName));
}

void Display::focus(WindowId window) {
    // If the window later becomes unviewable, focus reverts to PointerRoot.
    XSetInputFocus(dpy_, window, RevertToPointerRoot, CurrentTime);
    XSync(dpy_, False);
}

WindowId Display::inputFocus() {
    Window focused = None;
    int revert = 0;
    // The result can be None or PointerRoot as well as a window.
    XGetInputFocus(dpy_, &focused, &revert);
    return focused;
}

void Display::sendDeleteWindow(WindowId window) {
    // With an empty event mask, XSendEvent delivers the message to the client that created the
    // window.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom("WM_PROTOCOLS");
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(atom("WM_DELETE_WINDOW"));
    // The timestamp sent is CurrentTime, not a server time.
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy_, window, False, NoEventMask, &event);
    XSync(dpy_, False);
}

void Display::sync() {
    // Flushes the queued requests and waits until the server has handled them.
    XSync(dpy_, False);
}

}  // namespace vesk::xdriver
