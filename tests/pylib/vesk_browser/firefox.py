"""Debian's Firefox ESR, headless, through WebDriver BiDi, which it serves on its own."""
import base64
import json
import math
import os
import shutil
import subprocess
import tempfile
import time

import websocket
from vesk_testlib.pictures import decode_png

from . import actions
from .base import (ACCESSIBILITY, CONSOLE, HELD_KEYS, NARROW_WINDOW, NETWORK_LOG, PIXEL_RATIO,
                   SHIFTED_KEYS, TOUCH, Browser, DriverError, end_process)

FIREFOX = os.environ.get("VESK_FIREFOX", "/usr/bin/firefox-esr")

# A profile with no network of its own: every host but this one goes to a closed port, and the
# background services that would ask for one are off.
PREFERENCES = {
    "network.proxy.type": 1,
    "network.proxy.http": "127.0.0.1", "network.proxy.http_port": 9,
    "network.proxy.ssl": "127.0.0.1", "network.proxy.ssl_port": 9,
    "network.proxy.socks": "127.0.0.1", "network.proxy.socks_port": 9,
    "network.proxy.allow_hijacking_localhost": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "app.normandy.enabled": False,
    "messaging-system.rsexperimentloader.enabled": False,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "browser.safebrowsing.downloads.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.enabled": False,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    # Drawn in software, with or without a graphics device.
    "gfx.webrender.software": True,
}


def _python(value):
    """A BiDi remote value as the JSON-like Python value it stands for."""
    kind = value["type"]
    if kind in ("undefined", "null"):
        return None
    if kind == "number":
        special = {"NaN": math.nan, "-0": -0.0, "Infinity": math.inf, "-Infinity": -math.inf}
        return special.get(value["value"], value["value"]) if isinstance(value["value"], str) \
            else value["value"]
    if kind in ("string", "boolean", "date"):
        return value["value"]
    if kind == "bigint":
        return int(value["value"])
    if kind in ("array", "set"):
        return [_python(v) for v in value.get("value", [])]
    if kind in ("object", "map"):
        return {(k if isinstance(k, str) else _python(k)): _python(v)
                for k, v in value.get("value", [])}
    return {"type": kind}


class Firefox(actions.Input, Browser):
    name = "firefox"
    capabilities = frozenset({CONSOLE, ACCESSIBILITY, NETWORK_LOG, PIXEL_RATIO, NARROW_WINDOW,
                              TOUCH, HELD_KEYS, SHIFTED_KEYS})

    def __init__(self):
        super().__init__()
        self.profile = tempfile.mkdtemp(prefix="vesk-firefox-")
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for key, value in PREFERENCES.items():
                f.write(f"user_pref({json.dumps(key)}, {json.dumps(value)});\n")
        self.process = subprocess.Popen(
            [FIREFOX, "--headless", "--no-remote", "--profile", self.profile,
             "--remote-debugging-port=0", "--remote-allow-hosts=127.0.0.1", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.next_id = 0
        self.ws = None
        server_file = os.path.join(self.profile, "WebDriverBiDiServer.json")
        deadline = time.monotonic() + 60
        port = None
        while port is None:
            try:
                with open(server_file) as f:
                    port = json.load(f)["ws_port"]
            except (OSError, ValueError, KeyError):
                if time.monotonic() > deadline or self.process.poll() is not None:
                    self.close()
                    raise DriverError("firefox did not start")
                time.sleep(0.1)
        self.ws = websocket.create_connection(f"ws://127.0.0.1:{port}/session",
                                              suppress_origin=True, timeout=60)
        self.send("session.new", capabilities={"alwaysMatch": {"acceptInsecureCerts": False}})
        # Subscribed in every realm; Firefox 153 logs none of a service worker's, though.
        self.send("session.subscribe", events=["log.entryAdded", "network.beforeRequestSent"])
        self.context = self.send("browsingContext.getTree", maxDepth=0)["contexts"][0]["context"]
        self.requests = []

    def close(self):
        if self.ws:
            try:
                self.send("session.end")
            except Exception:
                pass
            try:
                self.ws.close()
            except Exception:
                pass
            self.ws = None
        end_process(self.process, 15)
        shutil.rmtree(self.profile, ignore_errors=True)

    # --- the protocol ---------------------------------------------------------------------------

    def _note(self, message):
        method, params = message.get("method"), message.get("params", {})
        if method == "log.entryAdded" and params.get("level") in ("error", "warn"):
            frames = params.get("stackTrace", {}).get("callFrames") or [{}]
            self._problems.append(f"{params.get('type')} {params['level']}: {params.get('text')}"
                                  f" ({frames[0].get('url', '')})")
        elif method == "network.beforeRequestSent":
            self.requests.append(params["request"]["url"])

    def send(self, method, **params):
        self.next_id += 1
        ident = self.next_id
        self.ws.send(json.dumps({"id": ident, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") == ident:
                if message.get("type") == "error":
                    raise DriverError(f"{method}: {message.get('error')}: {message.get('message')}")
                return message.get("result", {})
            self._note(message)

    def _gather(self):
        # Events that came while no command was waiting.
        self.ws.settimeout(0.01)
        try:
            while True:
                self._note(json.loads(self.ws.recv()))
        except websocket.WebSocketTimeoutException:
            pass
        finally:
            self.ws.settimeout(60)
        super()._gather()

    # --- the page -------------------------------------------------------------------------------

    def screen(self, width, height, scale=1, mobile=False, touch=None):
        self.send("browsingContext.setViewport", context=self.context,
                  viewport={"width": width, "height": height}, devicePixelRatio=scale)

    def navigate(self, url):
        self.requests = []
        self.send("browsingContext.navigate", context=self.context, url=url, wait="complete")

    def js(self, expression):
        result = self.send("script.evaluate", expression=expression, awaitPromise=True,
                           target={"context": self.context}, resultOwnership="none")
        if result["type"] == "exception":
            raise DriverError(f"{expression}: {result['exceptionDetails'].get('text')}")
        return _python(result["result"])

    def screenshot(self):
        # Firefox too takes what was last painted (a picture shown by script just before is
        # missing from it otherwise).
        self.painted()
        data = self.send("browsingContext.captureScreenshot", context=self.context,
                         origin="viewport")["data"]
        return decode_png(base64.b64decode(data), "Firefox's screenshot")

    def _perform(self, sources):
        self.send("input.performActions", context=self.context, actions=sources)
        self.send("input.releaseActions", context=self.context)

    def accessible_count(self, role, name):
        found = self.send("browsingContext.locateNodes", context=self.context,
                          locator={"type": "accessibility", "value": {"role": role, "name": name}})
        return len(found["nodes"])

    def requested_urls(self):
        self._gather()
        return list(self.requests)
