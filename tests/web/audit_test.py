#!/usr/bin/python3
"""The browser page as the web's own audits see it.

    audit_test.py SITE_FOLDER [unittest options]

Lighthouse (accessibility, best practices, search engines) on its mobile and desktop profiles,
axe-core at start and after a card is turned, on a desktop window and a phone, Chromium's
word on whether the page can be installed as an app, on both, and html-validate's recommended
rules on the page as it is served. Performance is measured by the
benchmark (tools/bench web): it depends on the machine's load, these do not.
"""
import glob
import os
import sys
import unittest

from vesk_browser import Site
from vesk_browser.audits import axe, html_validate, lighthouse, scores
from vesk_browser.chromium import Chromium as Browser
from vesk_testlib import oracle

SITE = sys.argv[1]
CATEGORIES = ("accessibility", "best-practices", "seo")
# (profile, width, height, pixel ratio, touch)
SCREENS = (("desktop", oracle.CLIENT_W, oracle.CLIENT_H, 1, False), ("mobile", 360, 640, 3, True))


class Audits(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = Site(SITE)

    @classmethod
    def tearDownClass(cls):
        cls.site.stop()

    def test_lighthouse_scores_every_category_at_100_on_both_profiles(self):
        for profile, *_ in SCREENS:
            with self.subTest(profile=profile):
                found = scores(lighthouse(self.site.url, profile, CATEGORIES))
                self.assertEqual(sorted(found), sorted(CATEGORIES))
                self.assertEqual({name: found[name] for name in CATEGORIES},
                                 {name: (100, []) for name in CATEGORIES})

    def test_axe_finds_nothing_at_start_and_after_a_turn_and_chromium_would_install_it(self):
        for profile, width, height, ratio, touch in SCREENS:
            with self.subTest(profile=profile), Browser() as browser:
                browser.screen(width, height, scale=ratio, mobile=touch)
                browser.open(self.site.url)
                self.assertEqual(axe(browser), [], "at start")
                browser.js("document.getElementById('imgFace-0').click()")
                self.assertIn("表", browser.js(
                    "document.getElementById('imgFace-0').getAttribute('aria-label')"))
                self.assertEqual(axe(browser), [], "after a card is turned")
                browser.wait_for("navigator.serviceWorker.controller !== null", timeout=20)
                self.assertEqual(
                    browser.send("Page.getInstallabilityErrors")["installabilityErrors"], [])
                self.assertEqual(browser.problems(), [], "the page's console")

    def test_html_validate_finds_nothing_in_the_page(self):
        pages = sorted(glob.glob(os.path.join(SITE, "*.html")))
        self.assertTrue(pages, SITE)
        self.assertEqual(html_validate(pages), [])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]], verbosity=2)
