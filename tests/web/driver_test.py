#!/usr/bin/python3
"""The browser driver (tests/pylib's vesk_browser) in one engine, on a page of its own that
records what it is sent (driver-fixture/):

    driver_test.py ENGINE [unittest options]

Input arrives where and as it was asked, a screen has the size and pixel ratio asked, a
screenshot shows the page's pixels, script values come back whole, and what the page and its
service worker report reaches problems(): without that, the web tests' console check could not
fail.
"""
import os
import sys
import time
import unittest

import vesk_browser
from vesk_browser import (ACCESSIBILITY, HELD_KEYS, NETWORK_LOG, PIXEL_RATIO, SHIFTED_KEYS, TOUCH,
                          Site)

ENGINE = sys.argv[1]
FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "driver-fixture")
BLUE, RED = (18, 52, 86), (255, 0, 0)
MARK = (100, 50, 20, 10)  # the red mark's rectangle (fixture.css)


class Driver(vesk_browser.BrowserTestCase):
    @classmethod
    def setUpClass(cls):
        cls.browser = vesk_browser.start(ENGINE)
        cls.site = Site(FIXTURE, console_probe=cls.browser.needs_console_probe())

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.site.stop()

    def show(self, width=640, height=480, scale=1, touch=None):
        self.browser.screen(width, height, scale=scale, touch=touch)
        self.browser.open(self.site.url, ready=False)
        self.browser.wait_for("window.heard !== undefined")
        self.browser.clear_problems()

    def heard(self, *types):
        return [e for e in self.browser.js("heard.splice(0)") if e["type"] in types]

    def test_script_values_come_back_whole(self):
        for expression, value in (("1 + 1", 2), ("0.5", 0.5), ("'め' + 'くった'", "めくった"),
                                  ("[1, [2, null], {a: true}]", [1, [2, None], {"a": True}]),
                                  ("null", None), ("Promise.resolve('later')", "later")):
            with self.subTest(expression=expression):
                self.assertEqual(self.browser.js(expression), value)

    def test_a_screen_has_the_size_and_pixel_ratio_asked_and_its_screenshot_the_pages_pixels(self):
        for width, height, scale in ((640, 480, 1), (360, 640, 1), (360, 640, 3), (768, 1024, 2)):
            with self.subTest(screen=(width, height, scale)):
                if scale != 1:
                    self.needs(PIXEL_RATIO)
                self.show(width, height, scale)
                self.assertEqual(self.browser.js("[innerWidth, innerHeight, devicePixelRatio]"),
                                 [width, height, scale])
                shot = self.browser.screenshot()
                self.assertEqual((shot.width, shot.height), (width * scale, height * scale))
                x, y, w, h = (v * scale for v in MARK)
                for (px, py), colour in (((x, y), RED), ((x + w - 1, y + h - 1), RED),
                                         ((x - 1, y), BLUE), ((x + w, y + h - 1), BLUE),
                                         ((x, y + h), BLUE), ((0, 0), BLUE),
                                         ((width * scale - 1, height * scale - 1), BLUE)):
                    self.assertEqual(shot.pixel(px, py), colour, (px, py))

    def test_clicks_arrive_where_asked_and_a_double_click_counts_two(self):
        self.show()
        self.browser.click(110, 55)
        self.browser.click(300, 100, count=2)
        self.assertEqual([(e["x"], e["y"], e["detail"], e["trusted"])
                          for e in self.heard("click")],
                         [(110, 55, 1, True), (300, 100, 1, True), (300, 100, 2, True)])

    def test_a_tap_and_a_drag_are_touches_where_asked(self):
        self.needs(TOUCH)
        self.show(touch=True)
        self.browser.tap(110, 55)
        heard = self.heard("touchstart", "touchend", "click")
        self.assertEqual([(e["type"], e["x"], e["y"], e["trusted"]) for e in heard],
                         [("touchstart", 110, 55, True), ("touchend", 110, 55, True),
                          ("click", 110, 55, True)])
        self.browser.touch_drag([(300, 300), (320, 280), (340, 260)])
        heard = self.heard("touchstart", "touchend")
        self.assertEqual([(e["type"], e["x"], e["y"]) for e in heard],
                         [("touchstart", 300, 300), ("touchend", 340, 260)])

    def test_keys_arrive_as_named_with_shift_and_repeats(self):
        self.show()
        names = ["Tab", "Enter", " ", "Escape", "ArrowLeft", "ArrowUp", "ArrowRight", "ArrowDown"]
        for name in names:
            self.browser.key(name)
        heard = [e for e in self.heard("keydown", "keyup") if e["key"] != "Shift"]
        self.assertEqual([(e["type"], e["key"], e["repeat"], e["trusted"]) for e in heard],
                         [(t, n, False, True) for n in names for t in ("keydown", "keyup")])
        for capability, press, wanted in (
                (SHIFTED_KEYS, dict(key="Tab", shift=True), [("Tab", True, False)]),
                (HELD_KEYS, dict(key="Enter", repeats=3),
                 [("Enter", False, False)] + [("Enter", False, True)] * 3)):
            with self.subTest(capability):
                self.needs(capability)
                self.browser.key(**press)
                heard = [e for e in self.heard("keydown") if e["key"] != "Shift"]
                self.assertEqual([(e["key"], e["shift"], e["repeat"]) for e in heard], wanted)

    def test_what_the_page_and_its_worker_report_reaches_problems(self):
        self.show()
        self.browser.wait_for("navigator.serviceWorker.controller !== null", timeout=15)
        self.browser.js("""(() => {
            console.error('page error 1'); console.warn('page warning 2');
            console.log('page log 3');
            setTimeout(() => { throw new Error('page exception 4'); });
            Promise.reject(new Error('page rejection 5'));
            navigator.serviceWorker.controller.postMessage('console');
            navigator.serviceWorker.controller.postMessage('reject');
            return true; })()""")
        wanted = ["page error 1", "page warning 2", "page exception 4", "page rejection 5",
                  "worker error 1", "worker warning 2", "worker rejection 4"]
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            problems = self.browser.problems()
            if all(any(w in p for p in problems) for w in wanted):
                break
            time.sleep(0.1)
        for w in wanted:
            self.assertEqual(len([p for p in problems if w in p]), 1, f"{w} in {problems}")
        self.assertEqual([p for p in problems if "log 3" in p], [])
        self.browser.clear_problems()
        self.assertEqual(self.browser.problems(), [])

    def test_the_accessibility_tree_names_roles(self):
        self.needs(ACCESSIBILITY)
        self.show()
        for role, name, count in (("button", "押す", 1), ("textbox", "欄", 1), ("button", "欄", 0)):
            with self.subTest(role=role, name=name):
                self.assertEqual(self.browser.accessible_count(role, name), count)

    def test_the_network_log_has_every_request(self):
        self.needs(NETWORK_LOG)
        self.show()
        requested = self.browser.requested_urls()
        for name in ("", "fixture.css", "fixture.js"):
            self.assertIn(self.site.url + name, requested)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]], verbosity=2)
