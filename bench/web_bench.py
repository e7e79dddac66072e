#!/usr/bin/python3
"""Measures the browser page in Debian's Chromium against a floor page measured in the same run:
the same board as plain HTML, with the same pictures, font and styles and no script or
WebAssembly (floor.html, written with the page). It prints figures and ratios and is no test.

    PYTHONPATH=tests/pylib VESK_ORACLE=ORACLE_JSON web_bench.py SITE_FOLDER FLOOR_HTML [--runs N]

- What a first visit transfers, on a desktop at 1x and on a phone (360x640 at pixel ratio 3): the
  bytes the server sends to a new browser profile, the service worker's own requests included,
  until the page is ready and its worker has stored the pictures it was handed (vesk_browser/visit.py),
  by kind of file; the floor's the same way.
- The time until the board is drawn (every picture decoded and the font in, one frame painted)
  and answers a click (the rules are loaded), from the start of navigation, cold (no cache, no
  service worker), run after run in turn with the floor's.
- The time from a click on a card to the frame that shows its face, against the floor's time from
  a click to its next frame (a page that does nothing on a click).
- Lighthouse's scores on its mobile and desktop profiles (vesk_browser/audits.py; the installed
  audit tools' folder in VESK_AUDIT_MODULES): performance, which depends on the machine's load,
  and the other categories, which the tests hold at 100.
"""
import argparse
import os
import shutil
import statistics
import tempfile

from vesk_browser import Site
from vesk_browser.audits import lighthouse, scores
from vesk_browser.chromium import Chromium as Browser
from vesk_browser.visit import by_kind, first_visit
from vesk_testlib import oracle

SCREEN = (oracle.CLIENT_W, oracle.CLIENT_H)
# A first visit's screens: (name, width, height, pixel ratio, touch).
VISITS = (("desktop at 1x", *SCREEN, 1, False), ("phone 360x640 at 3x", 360, 640, 3, True))
# The first card's centre: card 0 is where the probe watches for its face.
CARD = (oracle.CARDS[0][0] + oracle.CARDS[0][2] / 2, oracle.CARDS[0][1] + oracle.CARDS[0][3] / 2)

# Run in the page before its own scripts: dates the first frame in which the board is drawn and
# the click-to-frame of the first card.
PROBE = """
(() => {
  const probe = window.__probe = {};
  const drawn = () => {
    const images = [...document.querySelectorAll('#frmVesk img')];
    return images.length > 0 && images.every((i) => i.complete && i.naturalWidth > 0) &&
           document.fonts.status === 'loaded';
  };
  const frame = (t) => {
    if (probe.drawn === undefined && document.readyState !== 'loading' && drawn()) {
      probe.drawn = t;
    }
    if (probe.ready === undefined && document.documentElement.dataset.ready === 'true') {
      probe.ready = t;
    }
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  // A click is done when the button comes up: the card turns on it, as on the desktop.
  addEventListener('click', (e) => {
    probe.pressed = e.timeStamp;
    const card = document.getElementById('imgFace-0');
    const before = probe.before;
    // The floor answers no click: its next frame is the least any page can do.
    const floor = document.querySelector('script[src]') === null;
    const look = (t) => {
      const now = card && card.firstElementChild.getAttribute('src');
      if (floor || !card || now !== before) {
        probe.shown = t;
      } else {
        requestAnimationFrame(look);
      }
    };
    requestAnimationFrame(look);
  }, {capture: true});
  addEventListener('pointerdown', () => {
    const card = document.getElementById('imgFace-0');
    probe.before = card && card.firstElementChild.getAttribute('src');
  }, {capture: true});
})();
"""


def timed_load(browser, url, playable):
    browser.open(url, ready=False)
    browser.wait_for("window.__probe.drawn !== undefined" +
                     (" && window.__probe.ready !== undefined" if playable else ""), timeout=20)
    probe = browser.js("window.__probe")
    return max(probe["drawn"], probe.get("ready", 0)), probe["drawn"]


def click_to_frame(browser, x, y):
    browser.js("delete window.__probe.shown")
    browser.click(x, y)
    browser.wait_for("window.__probe.shown !== undefined", timeout=5)
    probe = browser.js("window.__probe")
    return probe["shown"] - probe["pressed"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("site")
    parser.add_argument("floor")
    parser.add_argument("--runs", type=int, default=15)
    args = parser.parse_args()

    folder = tempfile.mkdtemp(prefix="vesk-web-bench-")
    try:
        served = os.path.join(folder, "site")
        shutil.copytree(args.site, served)
        shutil.copy(args.floor, os.path.join(served, "floor.html"))
        site = Site(served)
        page, floor = site.url, site.url + "floor.html"

        for name, width, height, ratio, touch in VISITS:
            page_bytes, page_files = first_visit(site, page, width, height, ratio, touch)
            floor_bytes, _ = first_visit(site, floor, width, height, ratio, touch,
                                         playable=False)
            print(f"first visit, {name}: {page_bytes / 1024:.1f} KiB in {len(page_files)} "
                  f"requests, floor {floor_bytes / 1024:.1f} KiB "
                  f"({page_bytes / floor_bytes:.2f}x)")
            print("  " + ", ".join(f"{kind} {kib:.1f}" for kind, kib in
                                   by_kind(served, page_files).items()) + " (KiB)")

        with Browser() as browser:
            browser.screen(*SCREEN)
            browser.send("Network.setCacheDisabled", cacheDisabled=True)
            browser.send("Network.setBypassServiceWorker", bypass=True)
            browser.send("Page.addScriptToEvaluateOnNewDocument", source=PROBE)
            timed_load(browser, page, True)  # once each before counting
            timed_load(browser, floor, False)
            ready, drawn, floor_drawn, clicks, floor_clicks = [], [], [], [], []
            for _ in range(args.runs):
                both, board = timed_load(browser, page, True)
                ready.append(both)
                drawn.append(board)
                clicks.append(click_to_frame(browser, *CARD))
                board, _ = timed_load(browser, floor, False)
                floor_drawn.append(board)
                floor_clicks.append(click_to_frame(browser, *CARD))
        for profile in ("mobile", "desktop"):
            found = scores(lighthouse(page, profile, ("performance", "accessibility",
                                                      "best-practices", "seo")))
            print(f"Lighthouse, {profile}: " + ", ".join(
                f"{name} {score}" + (f" (lost on {' '.join(lost)})" if lost else "")
                for name, (score, lost) in found.items()))
        site.stop()
    finally:
        shutil.rmtree(folder, ignore_errors=True)

    def line(name, got, floor_values):
        g, f = statistics.median(got), statistics.median(floor_values)
        print(f"{name:38} {g:7.1f} ms   floor {f:7.1f} ms   {g / f:5.2f}x")

    print(f"medians of {args.runs} cold loads in turn with the floor's:")
    line("board drawn", drawn, floor_drawn)
    line("board drawn and answering a click", ready, floor_drawn)
    line("click to the frame showing the card", clicks, floor_clicks)
    frame = 1000 / 60
    print(f"click to frame: {statistics.median(clicks) / frame:.2f} frames of 60 Hz "
          f"(floor: {statistics.median(floor_clicks) / frame:.2f})")


if __name__ == "__main__":
    main()
