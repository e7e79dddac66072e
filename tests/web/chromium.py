"""A small client of Chromium's DevTools protocol, and a web server of the tests' own.

Browser starts Debian's chromium headless on a profile of its own, with no network of its own
(no background requests, no component updates), and talks to one page through the protocol:
real mouse, touch and key events through the browser's input pipeline, screenshots, the
accessibility tree, script evaluation to read what the page shows. Everything the page writes to
its console at error or warning level, and every uncaught exception, is collected in `problems`.

Site serves a folder on 127.0.0.1 on a port of its own, counting the bytes of what it sends.
"""
import base64
import http.server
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

CHROMIUM = os.environ.get("VESK_CHROMIUM", "/usr/bin/chromium")


class Site:
    """The built site on 127.0.0.1, in a thread; stop() cuts the network off."""

    def __init__(self, folder):
        self.folder = folder
        self.sent = 0
        self.requests = []
        site = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=folder, **kwargs)

            def copyfile(self, source, outputfile):
                data = source.read()
                try:
                    outputfile.write(data)
                except (BrokenPipeError, ConnectionResetError):
                    return  # the browser no longer wants it (a reload, a closed page)
                site.sent += len(data)
                site.requests.append(self.path)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


class ProtocolError(Exception):
    pass


class Browser:
    def __init__(self, extra_args=()):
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
        self.problems = []
        self.next_id = 0
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + 30
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if time.monotonic() > deadline or self.process.poll() is not None:
                self.close()
                raise ProtocolError("chromium did not start")
            time.sleep(0.05)
        with open(port_file) as f:
            port = int(f.readline())
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list") as reply:
            pages = [t for t in json.load(reply) if t["type"] == "page"]
        self.ws = websocket.create_connection(pages[0]["webSocketDebuggerUrl"],
                                              suppress_origin=True, timeout=30)
        for domain in ("Page", "Runtime", "Log", "Network"):
            self.send(f"{domain}.enable")

    def close(self):
        if getattr(self, "ws", None):
            try:
                self.ws.close()
            except Exception:
                pass
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _note(self, message):
        method, params = message.get("method"), message.get("params", {})
        self.events.append(message)
        if method == "Runtime.exceptionThrown":
            details = params["exceptionDetails"]
            self.problems.append("exception: " + details.get("exception", {}).get(
                "description", details.get("text", "")))
        elif method == "Runtime.consoleAPICalled" and params["type"] in ("error", "warning", "assert"):
            self.problems.append("console " + params["type"] + ": " + " ".join(
                str(a.get("value", a.get("description", ""))) for a in params["args"]))
        elif method == "Log.entryAdded" and params["entry"]["level"] in ("error", "warning"):
            self.problems.append("log " + params["entry"]["level"] + ": " + params["entry"]["text"])

    def send(self, method, **params):
        self.next_id += 1
        ident = self.next_id
        self.ws.send(json.dumps({"id": ident, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") == ident:
                if "error" in message:
                    raise ProtocolError(f"{method}: {message['error']}")
                return message.get("result", {})
            self._note(message)

    def wait_event(self, method, timeout=15):
        seen = len(self.events)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for message in self.events[seen:]:
                if message.get("method") == method:
                    return message["params"]
            seen = len(self.events)
            self.ws.settimeout(max(0.05, deadline - time.monotonic()))
            try:
                self._note(json.loads(self.ws.recv()))
            except websocket.WebSocketTimeoutException:
                break
            finally:
                self.ws.settimeout(30)
        raise ProtocolError(f"no {method} within {timeout} s")

    # --- the page -------------------------------------------------------------------------------

    def screen(self, width, height, scale=1, mobile=False):
        self.send("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=scale, mobile=mobile)
        self.send("Emulation.setTouchEmulationEnabled", enabled=mobile, maxTouchPoints=5)

    def open(self, url, ready=True):
        self.events.clear()
        self.send("Page.navigate", url=url)
        self.wait_event("Page.loadEventFired", timeout=30)
        if ready:
            self.wait_for("document.documentElement.dataset.ready === 'true' && "
                          "document.fonts.status === 'loaded'")

    def js(self, expression):
        result = self.send("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise ProtocolError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.js(expression):
                return
            time.sleep(0.02)
        raise AssertionError(f"not true within {timeout} s: {expression}")

    def screenshot(self):
        data = self.send("Page.captureScreenshot", format="png", fromSurface=True)["data"]
        return decode_png(base64.b64decode(data), "Chromium's screenshot")

    def accessibility_tree(self):
        return self.send("Accessibility.getFullAXTree")["nodes"]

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
            self.send("Input.dispatchTouchEvent", type="touchStart",
                      touchPoints=[{"x": x, "y": y}])
            self.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    KEYS = {
        "Tab": (9, "\t"), "Enter": (13, "\r"), " ": (32, " "), "Escape": (27, ""),
        "ArrowLeft": (37, ""), "ArrowUp": (38, ""), "ArrowRight": (39, ""), "ArrowDown": (40, ""),
    }

    def key(self, key, shift=False, repeats=0):
        code, text = self.KEYS[key]
        common = dict(key=key, code="Space" if key == " " else key, windowsVirtualKeyCode=code,
                      nativeVirtualKeyCode=code, modifiers=8 if shift else 0)
        self.send("Input.dispatchKeyEvent", type="keyDown", text=text, **common)
        for _ in range(repeats):
            self.send("Input.dispatchKeyEvent", type="keyDown", text=text, autoRepeat=True,
                      **common)
        self.send("Input.dispatchKeyEvent", type="keyUp", **common)
