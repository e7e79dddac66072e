"""Debian's Chromium, headless, through its DevTools protocol.

One connection to the browser, in flat sessions: one for the page, and one for each worker it
starts, the service worker included, whose console is not the page's."""
import base64
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket
from vesk_testlib.pictures import decode_png

from .base import (ACCESSIBILITY, CONSOLE, DOUBLE_TAP, FOCUS_LOOKS, HELD_KEYS, INSTALLABILITY,
                   KEYS_PRESS_BUTTONS, MOBILE, NARROW_WINDOW, NETWORK_LOG, PIXEL_RATIO,
                   SHIFTED_KEYS, TOUCH, WORKER_CONSOLE, Browser, DriverError, end_process)

CHROMIUM = os.environ.get("VESK_CHROMIUM", "/usr/bin/chromium")

# Key, DOM code, Windows key code, the text it types.
KEYS = {
    "Tab": ("Tab", 9, "\t"), "Enter": ("Enter", 13, "\r"), " ": ("Space", 32, " "),
    "Escape": ("Escape", 27, ""), "ArrowLeft": ("ArrowLeft", 37, ""),
    "ArrowUp": ("ArrowUp", 38, ""), "ArrowRight": ("ArrowRight", 39, ""),
    "ArrowDown": ("ArrowDown", 40, ""),
}


class Chromium(Browser):
    name = "chromium"
    capabilities = frozenset({CONSOLE, WORKER_CONSOLE, ACCESSIBILITY, NETWORK_LOG, INSTALLABILITY,
                              PIXEL_RATIO, NARROW_WINDOW, MOBILE, FOCUS_LOOKS, KEYS_PRESS_BUTTONS,
                              DOUBLE_TAP, TOUCH, HELD_KEYS, SHIFTED_KEYS})

    def __init__(self, extra_args=()):
        super().__init__()
        self.profile = tempfile.mkdtemp(prefix="vesk-chromium-")
        self.process = subprocess.Popen(
            [CHROMIUM, "--headless=new", "--no-sandbox", "--disable-gpu",
             "--remote-debugging-port=0", f"--user-data-dir={self.profile}",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--no-first-run", "--no-default-browser-check", "--disable-extensions",
             "--disable-default-apps", "--disable-quic", "--mute-audio", "--hide-scrollbars",
             "--disable-features=Translate,MediaRouter,OptimizationHints",
             *extra_args, "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.events = []
        self.next_id = 0
        self.ws = None
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + 30
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if time.monotonic() > deadline or self.process.poll() is not None:
                self.close()
                raise DriverError("chromium did not start")
            time.sleep(0.05)
        with open(port_file) as f:
            port = int(f.readline())
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/version") as reply:
            endpoint = json.load(reply)["webSocketDebuggerUrl"]
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list") as reply:
            page = next(t for t in json.load(reply) if t["type"] == "page")["id"]
        self.ws = websocket.create_connection(endpoint, suppress_origin=True, timeout=None)
        self.session = None  # the browser's own, until the page's is known
        self.replies, self.gone = {}, False
        self.arrived, self.sending = threading.Condition(), threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()
        # Every new target, a worker among them, is held at its start until its console is
        # listened to.
        self.send("Target.setAutoAttach", autoAttach=True, waitForDebuggerOnStart=True,
                  flatten=True)
        self.session = self.send("Target.attachToTarget", targetId=page,
                                 flatten=True)["sessionId"]
        for domain in ("Page", "Runtime", "Log", "Network"):
            self.send(f"{domain}.enable")

    def close(self):
        if self.ws:
            try:
                self.ws.close()
            except Exception:
                pass
            self.ws = None
        end_process(self.process, 10)
        shutil.rmtree(self.profile, ignore_errors=True)

    # --- the protocol ---------------------------------------------------------------------------
    # A thread reads everything the browser sends, so a worker held at its start is let go at
    # once, even while the test sleeps.

    def _read(self):
        while True:
            try:
                message = json.loads(self.ws.recv())
            except Exception:
                with self.arrived:
                    self.gone = True
                    self.arrived.notify_all()
                return
            with self.arrived:
                if "id" in message:
                    self.replies[message["id"]] = message
                elif "method" in message:
                    self._note(message)
                self.arrived.notify_all()

    def _post(self, method, session, params):
        with self.sending:
            self.next_id += 1
            message = {"id": self.next_id, "method": method, "params": params}
            if session:
                message["sessionId"] = session
            self.ws.send(json.dumps(message))
            return message["id"]

    def _note(self, message):
        method, params = message.get("method"), message.get("params", {})
        source = "" if message.get("sessionId") in (None, self.session) else "worker "
        if method == "Target.attachedToTarget":
            session = params["sessionId"]
            if params["targetInfo"]["type"] in ("service_worker", "worker", "shared_worker"):
                for domain in ("Runtime", "Log"):
                    self._post(f"{domain}.enable", session, {})
            self._post("Runtime.runIfWaitingForDebugger", session, {})
            return
        if message.get("sessionId") == self.session:
            self.events.append(message)
        if method == "Runtime.exceptionThrown":
            details = params["exceptionDetails"]
            self._problems.append(source + "exception: " + details.get("exception", {}).get(
                "description", details.get("text", "")))
        elif method == "Runtime.consoleAPICalled" and params["type"] in ("error", "warning", "assert"):
            self._problems.append(source + "console " + params["type"] + ": " + " ".join(
                str(a.get("value", a.get("description", ""))) for a in params["args"]))
        elif method == "Log.entryAdded" and params["entry"]["level"] in ("error", "warning"):
            self._problems.append(source + "log " + params["entry"]["level"] + ": "
                                  + params["entry"]["text"])

    def send(self, method, timeout=60, **params):
        """One command to the page's session (a protocol method and its parameters)."""
        ident = self._post(method, self.session, params)
        with self.arrived:
            if not self.arrived.wait_for(lambda: ident in self.replies or self.gone, timeout):
                raise DriverError(f"{method}: no answer within {timeout} s")
            if self.gone:
                raise DriverError(f"{method}: the browser is gone")
            message = self.replies.pop(ident)
        if "error" in message:
            raise DriverError(f"{method}: {message['error']}")
        return message.get("result", {})

    def wait_event(self, method, timeout=15):
        with self.arrived:
            found = self.arrived.wait_for(
                lambda: any(e.get("method") == method for e in self.events), timeout)
            if not found:
                raise DriverError(f"no {method} within {timeout} s")
            return next(e["params"] for e in self.events if e.get("method") == method)

    # --- the page -------------------------------------------------------------------------------

    def screen(self, width, height, scale=1, mobile=False, touch=None):
        self.send("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=scale, mobile=mobile)
        self.send("Emulation.setTouchEmulationEnabled",
                  enabled=mobile if touch is None else touch, maxTouchPoints=5)

    def navigate(self, url):
        with self.arrived:
            self.events.clear()
        failed = self.send("Page.navigate", url=url).get("errorText")
        if failed:
            raise DriverError(f"{url}: {failed}")
        self.wait_event("Page.loadEventFired", timeout=30)

    def js(self, expression):
        result = self.send("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise DriverError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def screenshot(self):
        data = self.send("Page.captureScreenshot", format="png", fromSurface=True)["data"]
        return decode_png(base64.b64decode(data), "Chromium's screenshot")

    def accessible_count(self, role, name):
        return sum(1 for n in self.send("Accessibility.getFullAXTree")["nodes"]
                   if not n.get("ignored") and n.get("role", {}).get("value") == role
                   and n.get("name", {}).get("value") == name)

    def requested_urls(self):
        with self.arrived:
            return [e["params"]["request"]["url"] for e in self.events
                    if e.get("method") == "Network.requestWillBeSent"]

    def installability_errors(self):
        return self.send("Page.getInstallabilityErrors")["installabilityErrors"]

    # --- input, through the browser's own pipeline ----------------------------------------------

    def click(self, x, y, count=1):
        self.send("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        for n in range(1, count + 1):
            self.send("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y, button="left",
                      clickCount=n)
            self.send("Input.dispatchMouseEvent", type="mouseReleased", x=x, y=y, button="left",
                      clickCount=n)

    def tap(self, x, y, count=1):
        for _ in range(count):
            self.touch_drag([(x, y)])

    def touch_drag(self, points):
        (x, y), rest = points[0], points[1:]
        self.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        for x, y in rest:
            self.send("Input.dispatchTouchEvent", type="touchMove", touchPoints=[{"x": x, "y": y}])
        self.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def key(self, key, shift=False, repeats=0):
        code, number, text = KEYS[key]
        common = dict(key=key, code=code, windowsVirtualKeyCode=number,
                      nativeVirtualKeyCode=number, modifiers=8 if shift else 0)
        self.send("Input.dispatchKeyEvent", type="keyDown", text=text, **common)
        for _ in range(repeats):
            self.send("Input.dispatchKeyEvent", type="keyDown", text=text, autoRepeat=True,
                      **common)
        self.send("Input.dispatchKeyEvent", type="keyUp", **common)
