"""WebKitGTK's MiniBrowser through WebKitWebDriver (classic W3C WebDriver over HTTP), on a virtual
X server of its own.

The driver has no console channel: the test's server gathers what the page and its worker report
(Site(console_probe=True)). The window is never narrower than MIN_WIDTH: a smaller screen is a
frame of that size, at the window's top left, on a page of the test's server, and the driver
works inside it."""
import base64
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.parse
import urllib.request

from vesk_testlib.pictures import Png, decode_png

from . import actions
from .base import ACCESSIBILITY, KEYS_PRESS_BUTTONS, Browser, DriverError, end_process
from .site import TEST_PREFIX

DRIVER = os.environ.get("VESK_WEBKIT_DRIVER", "/usr/bin/WebKitWebDriver")
MINIBROWSER = os.environ.get("VESK_MINIBROWSER",
                             "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser")
XVFB = os.environ.get("VESK_XVFB", "/usr/bin/Xvfb")
MIN_WIDTH = 447  # the narrowest MiniBrowser's window gets
ELEMENT = "element-6066-11e4-a52e-4f735466cecf"


def _free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WebKit(actions.Input, Browser):
    name = "webkit"
    capabilities = frozenset({ACCESSIBILITY, KEYS_PRESS_BUTTONS})

    def __init__(self):
        super().__init__()
        self.processes = []
        self.session = None
        self.home = tempfile.mkdtemp(prefix="vesk-webkit-")
        self.size = (800, 600)
        self.frame = None  # (width, height) of the frame the page is shown in, if any
        try:
            self._start()
        except Exception:
            self.close()
            raise

    def _start(self):
        read, write = os.pipe()
        xvfb = subprocess.Popen([XVFB, "-displayfd", str(write), "-screen", "0", "1600x1200x24",
                                 "-nolisten", "tcp"], pass_fds=(write,),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(xvfb)
        os.close(write)
        with os.fdopen(read) as f:
            display = f.readline().strip()
        if not display:
            raise DriverError("Xvfb did not start")
        env = dict(os.environ, DISPLAY=f":{display}", HOME=self.home,
                   XDG_RUNTIME_DIR=self.home, XDG_CACHE_HOME=os.path.join(self.home, "cache"),
                   XDG_DATA_HOME=os.path.join(self.home, "data"), GDK_BACKEND="x11",
                   # Drawn by Mesa in software, with or without a graphics device.
                   LIBGL_ALWAYS_SOFTWARE="1")
        env.pop("WEBKIT_DISABLE_COMPOSITING_MODE", None)  # screenshots hang with it
        env.pop("WAYLAND_DISPLAY", None)
        port = _free_port()
        self.processes.append(subprocess.Popen([DRIVER, f"--port={port}"], env=env,
                                               stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL))
        self.base = f"http://127.0.0.1:{port}"
        deadline = time.monotonic() + 30
        while True:
            try:
                self._http("GET", "/status")
                break
            except (OSError, DriverError):
                if time.monotonic() > deadline or self.processes[-1].poll() is not None:
                    raise DriverError("WebKitWebDriver did not start")
                time.sleep(0.1)
        reply = self._http("POST", "/session", {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": MINIBROWSER, "args": ["--automation"]}}}})
        self.session = reply["sessionId"]

    def close(self):
        if self.session:
            try:
                self._http("DELETE", f"/session/{self.session}", timeout=15)
            except Exception:
                pass
            self.session = None
        for process in reversed(self.processes):
            end_process(process, 10)
        self.processes = []
        shutil.rmtree(self.home, ignore_errors=True)

    # --- the protocol ---------------------------------------------------------------------------

    def _http(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as reply:
                return json.load(reply)["value"]
        except urllib.error.HTTPError as e:
            detail = e.read().decode(errors="replace")
            raise DriverError(f"{method} {path}: {e.code} {detail[:500]}") from None

    def command(self, method, path, body=None, timeout=60):
        return self._http(method, f"/session/{self.session}{path}", body, timeout)

    # --- the page -------------------------------------------------------------------------------

    def screen(self, width, height, scale=1, mobile=False, touch=None):
        if scale != 1:
            raise DriverError("WebKitGTK's window here has pixel ratio 1 only")
        self.size = (width, height)
        wanted = [max(width, MIN_WIDTH), height]
        # The window's frame takes some of it: the window is made larger by what it took, until
        # the page has the size wanted (a resize shows in the page a little later).
        window = wanted
        deadline = time.monotonic() + 10
        while True:
            self.command("POST", "/window/rect", {"width": window[0], "height": window[1]})
            time.sleep(0.1)
            inner = self._top_js("[innerWidth, innerHeight]")
            if inner == wanted:
                return
            if time.monotonic() > deadline:
                raise DriverError(f"the page has {inner}, not {wanted}, in a window of {window}")
            window = [w + want - got for w, want, got in zip(window, wanted, inner)]

    def _top_js(self, expression):
        self.command("POST", "/frame", {"id": None})
        try:
            return self._evaluate(expression)
        finally:
            self._enter_frame()

    def navigate(self, url):
        width, height = self.size
        if width >= MIN_WIDTH:
            self.frame = None
            self.command("POST", "/url", {"url": url})
            return
        parts = urllib.parse.urlsplit(url)
        framer = urllib.parse.urlunsplit((parts.scheme, parts.netloc, TEST_PREFIX + "frame.html",
                                          f"w={width}&h={height}", url))
        self.frame = None
        self.command("POST", "/url", {"url": framer})
        deadline = time.monotonic() + 30
        while not self._evaluate("document.getElementById('screen').contentDocument && "
                                 "document.getElementById('screen').contentDocument.URL === "
                                 f"{json.dumps(url)} && document.getElementById('screen')"
                                 ".contentDocument.readyState === 'complete'"):
            if time.monotonic() > deadline:
                raise DriverError(f"the frame did not load {url}")
            time.sleep(0.05)
        self.frame = (width, height)
        self._enter_frame()

    def _enter_frame(self):
        if self.frame:
            found = self.command("POST", "/element", {"using": "css selector", "value": "#screen"})
            self.command("POST", "/frame", {"id": found})

    def _evaluate(self, expression):
        script = ("const done = arguments[arguments.length - 1];"
                  f"Promise.resolve().then(() => ({expression}))"
                  ".then((value) => done({value: value === undefined ? null : value}),"
                  " (e) => done({error: String(e && e.stack || e)}));")
        result = self.command("POST", "/execute/async", {"script": script, "args": []})
        if result and "error" in result:
            raise DriverError(f"{expression}: {result['error']}")
        return result["value"]

    def js(self, expression):
        return self._evaluate(expression)

    def screenshot(self):
        self.painted()
        self.command("POST", "/frame", {"id": None})
        try:
            data = self.command("GET", "/screenshot")
        finally:
            self._enter_frame()
        shot = decode_png(base64.b64decode(data), "WebKit's screenshot")
        width, height = self.size
        if (shot.width, shot.height) == (width, height):
            return shot
        if shot.width < width or shot.height < height:
            raise DriverError(f"a screenshot of {shot.width}x{shot.height} for a screen of "
                              f"{width}x{height}")
        step = shot.channels
        return Png(width, height, step, [row[:width * step] for row in shot.rows[:height]])

    def _perform(self, sources):
        self.command("POST", "/actions", {"actions": sources})
        self.command("DELETE", "/actions")

    def accessible_count(self, role, name):
        found = self.command("POST", "/elements", {"using": "css selector",
                                                   "value": "button, dialog, [role], [aria-label]"})
        count = 0
        for element in found:
            ref = element[ELEMENT]
            try:
                named = (self.command("GET", f"/element/{ref}/computedrole"),
                         self.command("GET", f"/element/{ref}/computedlabel"))
            except DriverError:
                continue  # not in the accessibility tree (hidden): the driver finds no role
            count += named == (role, name)
        return count
