"""One small driver for the browser page, with one adapter per engine; the web tests and the web
benchmark are its clients.

    with vesk_browser.start("firefox") as browser:
        browser.screen(582, 443)
        browser.open(site.url)
        browser.click(53, 60)

Every adapter offers the same verbs (base.Browser): the screen's size and pixel ratio, opening a
page, a script expression's value, a screenshot, real mouse, touch and key input through the
browser's own input handling, and the errors and warnings the page and its service worker report.
What only some drivers can see is named by a capability, which a test asks for with `can()` before
it uses it (base.py lists them).
"""
import unittest

from .base import (ACCESSIBILITY, CONSOLE, DOUBLE_TAP, FOCUS_LOOKS, HELD_KEYS, INSTALLABILITY,
                   KEYS_PRESS_BUTTONS, MOBILE, NARROW_WINDOW, NETWORK_LOG, PIXEL_RATIO,
                   SHIFTED_KEYS, TOUCH, WORKER_CONSOLE, Browser, DriverError)
from .site import Site

__all__ = ["ACCESSIBILITY", "CONSOLE", "DOUBLE_TAP", "FOCUS_LOOKS", "HELD_KEYS", "INSTALLABILITY",
           "KEYS_PRESS_BUTTONS", "MOBILE", "NARROW_WINDOW", "NETWORK_LOG", "PIXEL_RATIO",
           "SHIFTED_KEYS", "TOUCH", "WORKER_CONSOLE", "Browser", "BrowserTestCase", "DriverError",
           "Site", "ENGINES", "start"]

ENGINES = ("chromium", "firefox", "webkit")


def start(engine):
    """A browser of `engine` (one of ENGINES) on a new profile, showing about:blank."""
    if engine == "chromium":
        from .chromium import Chromium
        return Chromium()
    if engine == "firefox":
        from .firefox import Firefox
        return Firefox()
    if engine == "webkit":
        from .webkit import WebKit
        return WebKit()
    raise ValueError(f"no driver for {engine!r}; one of {', '.join(ENGINES)}")


class BrowserTestCase(unittest.TestCase):
    """A test case whose class holds a browser, `browser`, which its setUpClass starts."""

    browser = None

    def needs(self, capability):
        """Skips this test where the browser's driver has not got `capability`."""
        self.browser.needs(self, capability)
