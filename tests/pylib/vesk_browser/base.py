"""What every engine's driver offers the tests and the benchmark (see the package's summary)."""
import subprocess
import time

# The browser's own console channel shows the page's reports. Without it, the test's server has a
# probe gather them in the page (Site(console_probe=True); probe.js).
CONSOLE = "console"
# The same for the service worker's own console.
WORKER_CONSOLE = "worker console"
# The accessibility tree: roles and names as a screen reader is given them (accessible_count).
ACCESSIBILITY = "accessibility tree"
# Every request the page makes, to any host (requested_urls).
NETWORK_LOG = "network log"
# The browser's own check of what installing the page as an app needs (installability_errors).
INSTALLABILITY = "installability"
# Screens of any pixel ratio; without it, 1 only.
PIXEL_RATIO = "pixel ratio"
# The page can be the whole of a phone-sized window; without it, the adapter shows it in a
# frame of that size on a larger window.
NARROW_WINDOW = "narrow window"
# A mobile screen: the page laid out to the screen's own width, as on a phone.
MOBILE = "mobile screen"
# Looks drawn for the focused element only while the window has the system's focus (:focus,
# :focus-visible) can be seen.
FOCUS_LOOKS = "focus looks"
# Space and Enter press the focused button, as they do for a player.
KEYS_PRESS_BUTTONS = "keys that press buttons"
# Touch input arrives as touch events (then the click they make); without it, as a mouse's.
TOUCH = "touch events"
# A key held down repeats its key-down (`repeat` set) before its key-up.
HELD_KEYS = "held keys"
# A key pressed with Shift held arrives as itself, with shiftKey set (Shift+Tab as "Tab").
SHIFTED_KEYS = "shifted keys"
# Two quick taps on one place make a double tap (its second click has detail 2), as on a phone.
DOUBLE_TAP = "double tap"


class DriverError(Exception):
    """The browser or its driver refused or failed a command."""


def end_process(process, grace=15):
    """Asks a process the driver started to end, and kills it if it is still there after `grace`
    seconds."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(grace)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


# Resolves once the page's pictures are in, two frames on (in which a change of screen starts its
# fetches); at most a few seconds.
SETTLED = """Promise.race([
  new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))
    .then(() => Promise.all([...document.images].map((i) => i.decode().catch(() => null)))),
  new Promise((done) => setTimeout(done, 3000))]).then(() => true)"""


class Browser:
    """One browser on a profile of its own, showing one page. Subclasses speak one engine's
    protocol; the helpers here are written once on top of the primitives they provide."""

    name = "browser"
    # What this engine's driver can see or do; see the package's capability names.
    capabilities = frozenset()

    def __init__(self):
        self._problems = []

    def can(self, capability):
        return capability in self.capabilities

    def needs(self, test, capability):
        """Skips `test` (a unittest.TestCase) by the capability's name where this engine's driver
        has not got it."""
        if not self.can(capability):
            test.skipTest(f"{self.name}'s driver has no {capability}")

    # --- what subclasses provide ----------------------------------------------------------------

    def screen(self, width, height, scale=1, mobile=False, touch=None):
        """The screen the page is shown on: its size in CSS pixels and pixel ratio; `mobile` a
        phone or tablet (a touch screen that lays the page out to its own width), `touch` touch
        input on any screen (by default, on a mobile one). Engines without PIXEL_RATIO refuse
        another ratio than 1; `mobile` and `touch` count only where MOBILE and TOUCH say so."""
        raise NotImplementedError

    def navigate(self, url):
        """Loads `url` and returns once its load event has fired."""
        raise NotImplementedError

    def js(self, expression):
        """The value of a script expression in the page, as JSON-like Python values; a promise
        is waited for."""
        raise NotImplementedError

    def screenshot(self):
        """The page's screen as a decoded PNG (vesk_testlib.pictures.Png), in device pixels."""
        raise NotImplementedError

    def click(self, x, y, count=1):
        """`count` presses of the left mouse button at (x, y) CSS pixels, quickly enough to make
        a double click of two."""
        raise NotImplementedError

    def tap(self, x, y, count=1):
        raise NotImplementedError

    def touch_drag(self, points):
        """One finger put down on the first point, moved through the others, lifted."""
        raise NotImplementedError

    def key(self, key, shift=False, repeats=0):
        """One key pressed and released ("Tab", "Enter", " ", "Escape", "ArrowLeft"...), with
        `repeats` repeated key-downs while it is held."""
        raise NotImplementedError

    def accessible_count(self, role, name):
        """How many elements the accessibility tree shows with this role and name
        (ACCESSIBILITY)."""
        raise NotImplementedError(f"{self.name} cannot read the accessibility tree")

    def requested_urls(self):
        """Every URL the page requested since it was opened, of any host (NETWORK_LOG)."""
        raise NotImplementedError(f"{self.name} keeps no log of the network")

    def installability_errors(self):
        """What the browser finds missing before it offers to install the page (INSTALLABILITY)."""
        raise NotImplementedError(f"{self.name} has no verdict on installing a page")

    def close(self):
        raise NotImplementedError

    def _gather(self):
        """Moves into `_problems` what the console probe kept (see Site) for the consoles this
        driver cannot see itself."""
        wanted = [source for source, capability in (("page", CONSOLE), ("worker", WORKER_CONSOLE))
                  if capability not in self.capabilities]
        if not wanted:
            return
        try:
            kept = self.js("(window.__veskProblems || []).splice(0)")
        except DriverError:
            return  # no page yet, or one on its way
        self._problems += [p["text"] for p in kept or [] if p["from"] in wanted]

    # --- written once -----------------------------------------------------------------------------

    def painted(self):
        """Returns once the page has painted two more frames: what a script just changed is then
        on the screen for engines whose screenshot takes what was last painted."""
        self.js("new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))")

    def needs_console_probe(self):
        """Whether the test's server must gather what the page or its worker report (Site)."""
        return not {CONSOLE, WORKER_CONSOLE} <= self.capabilities

    def problems(self):
        """Every error or warning the page and its service worker reported, and every uncaught
        exception or rejection, since the last clear_problems()."""
        self._gather()
        return list(self._problems)

    def clear_problems(self):
        self._gather()
        self._problems.clear()

    def open(self, url, ready=True):
        """Loads `url`; with `ready`, waits until the game is ready and its font is in."""
        self._gather()
        # A new screen may have the page fetch other drawings; a navigation would cancel those
        # requests, which Firefox reports as errors of a service worker that answers them.
        self.js(SETTLED)
        self.navigate(url)
        if ready:
            self.wait_for("document.documentElement.dataset.ready === 'true' && "
                          "document.fonts.status === 'loaded'", timeout=30)

    def wait_for(self, expression, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.js(expression):
                return
            time.sleep(0.02)
        raise AssertionError(f"not true within {timeout} s: {expression}")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
