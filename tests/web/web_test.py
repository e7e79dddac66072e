#!/usr/bin/python3
"""The browser page in one engine (chromium, firefox or webkit), as players on a desktop, a phone
and a screen reader meet it.

    web_test.py ENGINE SITE_FOLDER DESKTOP_SCREENSHOT [unittest options]

The page is served from the built site on 127.0.0.1 and played through real mouse, touch and key
events, by the engine's driver (tests/pylib's vesk_browser); what it shows is read from
screenshots, from the accessibility tree and from the names and texts a screen reader is given.
What the board must look like comes from the oracle (tests/pylib's vesk_testlib.oracle) and from
the desktop's start screen. Any error or warning the page or its service worker reports fails the
test that caused it. A check that needs what an engine's driver cannot see is skipped there by the
capability's name, beside the nearest check it can make.
"""
import base64
import hashlib
import os
import random
import sys
import time
import unittest

import vesk_browser
from PIL import Image
from vesk_browser import (ACCESSIBILITY, DOUBLE_TAP, FOCUS_LOOKS, HELD_KEYS, INSTALLABILITY,
                          KEYS_PRESS_BUTTONS, MOBILE, NETWORK_LOG, PIXEL_RATIO, SHIFTED_KEYS, TOUCH,
                          Site)
from vesk_browser.visit import STORED, by_kind, first_visit
from vesk_testlib import oracle
from vesk_testlib.oracle import (CARDS, FACE_VALUE, JOIN, RING, WORDS, find, half, partner_of,
                                 read, say)
from vesk_testlib.pictures import read_png
from vesk_testlib.player import next_picks

ENGINE, SITE, DESKTOP_SHOT = sys.argv[1:4]
WIDTH, HEIGHT = oracle.CLIENT_W, oracle.CLIENT_H


def centre(rect, scale=1.0):
    x, y, w, h = rect
    return (x + w / 2) * scale, (y + h / 2) * scale


class Area:
    def __init__(self, rect):
        self.x, self.y, self.w, self.h = rect

    def __contains__(self, point):
        return self.x <= point[0] < self.x + self.w and self.y <= point[1] < self.y + self.h


# Where the found pair's large word lies over the board while it is shown.
REVEALED = Area(oracle.REVEAL)
# Where the board shows text: the instruction and the button, whose glyphs a rasteriser may set
# differently from the desktop's, or from its own at another place on the screen.
TEXT = (Area(oracle.LABELS["Label2"]["rect"]), Area(oracle.RETIRE))


def differing_outside_text(shot, other, x=0, y=0):
    """The board's pixels, outside its text, where `shot` (with the board's corner at x, y)
    differs from `other` (with the board at its corner)."""
    return [(i, j) for j in range(HEIGHT) for i in range(WIDTH)
            if shot.pixel(x + i, y + j) != other.pixel(i, j)
            and not any((i, j) in area for area in TEXT)]

# What the page shows, read as a screen reader and a sighted player would find it.
STATE = """(() => {
  const cards = [...Array(10).keys()].map((i) => document.getElementById('imgFace-' + i));
  const text = (id) => document.getElementById(id).textContent;
  return {
    names: cards.map((c) => c.getAttribute('aria-label')),
    removed: cards.map((c) => c.hidden),
    pictures: cards.map((c) => c.firstElementChild.currentSrc.replace(/.*\\//, '')),
    label1: text('Label1'), label3: text('Label3'), announced: text('announcer'),
    reveal: !document.getElementById('imgUp').hidden,
    box: document.getElementById('message').open ? text('message-text') : null,
    focus: document.activeElement ? document.activeElement.id : null,
    again: !document.getElementById('again').hidden,
  };
})()"""


def turn_count(said):
    """The count an announcement gives for the turn it closes, or None."""
    counter = find("counter", said)
    return int(counter["caption"]) if counter else None


def face_of(name):
    """The face value a card's accessible name says it shows, or None while it lies face down."""
    found = read("card_face_up", name)
    return FACE_VALUE[found["half"]] if found else None


class Page(vesk_browser.BrowserTestCase):
    """One browser and one server for a group of tests; a fresh page for each test."""

    screen = dict(width=WIDTH, height=HEIGHT)

    @classmethod
    def setUpClass(cls):
        cls.browser = vesk_browser.start(ENGINE)
        cls.site = cls.serve()

    @classmethod
    def serve(cls):
        return Site(SITE, console_probe=cls.browser.needs_console_probe())

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.site.stop()

    def setUp(self):
        # What the last test's page left is its own; from here on, the load of this one counts.
        self.browser.clear_problems()
        self.browser.screen(**self.screen_here(**self.screen))
        self.browser.open(self.site.url)

    def tearDown(self):
        self.assertEqual(self.browser.problems(), [], "the page's and its worker's console")

    def screen_here(self, width, height, scale=1, **kind):
        """The screen, at pixel ratio 1 where the engine's driver has no other."""
        return dict(width=width, height=height, **kind,
                    scale=scale if self.browser.can(PIXEL_RATIO) else 1)

    def state(self):
        return self.browser.js(STATE)

    def press_button(self, key):
        """Presses the focused button with `key`. Where a key reaches the button but does not
        press it (no KEYS_PRESS_BUTTONS), the button the key reached is clicked instead."""
        if self.browser.can(KEYS_PRESS_BUTTONS):
            self.browser.key(key)
            return
        self.assertEqual(self.browser.js("document.activeElement.localName"), "button")
        self.browser.click(*self.browser.js("""(() => {
            const r = document.activeElement.getBoundingClientRect();
            return [r.x + r.width / 2, r.y + r.height / 2]; })()"""))

    def click_card(self, pos, count=1):
        self.browser.click(*centre(CARDS[pos]), count=count)

    def pick(self, pos):
        """Clicks card `pos` as a player does: waiting, where the found pair's large word covers
        it, until the pair has left the board."""
        if centre(CARDS[pos]) in REVEALED and self.state()["reveal"]:
            self.browser.wait_for("document.getElementById('imgUp').hidden", timeout=5)
        self.click_card(pos)

    def retire(self):
        self.browser.click(*centre(oracle.RETIRE))

    def faces_up(self, state):
        return {i: face_of(n) for i, n in enumerate(state["names"])
                if not state["removed"][i] and face_of(n) is not None}


class Looks(Page):
    def test_the_start_board_is_the_desktops_to_the_pixel(self):
        shot = self.browser.screenshot()
        desktop = read_png(DESKTOP_SHOT)
        self.assertEqual((shot.width, shot.height), (WIDTH, HEIGHT))
        self.assertEqual((desktop.width, desktop.height), (WIDTH, HEIGHT))
        # Everything but the text is the desktop's, pixel for pixel: the pink, the ten card backs at
        # their places, the empty boxes of the counter and the comment. The text is set in the same
        # font by another rasteriser, and the button is framed by another toolkit.
        differing = differing_outside_text(shot, desktop)
        self.assertEqual(differing[:10], [], f"{len(differing)} pixels differ from the desktop's")

    def test_every_element_stands_where_the_window_has_it(self):
        boxes = self.browser.js("""Object.fromEntries([...document.querySelectorAll('#frmVesk > *')]
            .filter((e) => !e.hidden && e.id).map((e) => {
              const r = e.getBoundingClientRect();
              const s = getComputedStyle(e);
              return [e.id, {rect: [r.x, r.y, r.width, r.height], back: s.backgroundColor,
                             fore: s.color, size: s.fontSize, align: s.textAlign,
                             family: s.fontFamily, text: e.textContent}];
            }))""")
        rgb = lambda c: f"rgb({c[0]}, {c[1]}, {c[2]})"
        # The families of the page's own font faces (its @font-face rules).
        own_fonts = self.browser.js("[...document.fonts].map((f) => f.family.replace(/\"/g, ''))")
        for i, rect in enumerate(CARDS):
            self.assertEqual(boxes[f"imgFace-{i}"]["rect"], list(rect), f"card {i}")
        retire = boxes["cmdRetire"]
        self.assertEqual(retire["rect"], list(oracle.RETIRE))
        self.assertEqual(retire["back"], rgb(oracle.YELLOW))
        self.assertEqual(retire["text"], oracle.RETIRE_CAPTION)
        for name, label in oracle.LABELS.items():
            box = boxes[name]
            with self.subTest(label=name):
                self.assertEqual(box["rect"], label["rect"])
                self.assertEqual(box["back"], rgb(label["back"]))
                self.assertEqual(box["fore"], rgb(label["fore"]))
                self.assertEqual(float(box["size"][:-2]), round(label["points"] * 96 / 72, 2))
                self.assertEqual(box["align"], "center" if label["align"] == "centre" else "left")
                self.assertEqual(box["text"], label["caption"])
                # The page's own cut of the gothic first, then the desktop's list, in its order.
                families = [f.strip().strip('"') for f in box["family"].split(",")]
                self.assertIn(families[0], own_fonts)
                self.assertEqual([f for f in families[1:] if f in oracle.GOTHICS], oracle.GOTHICS)
        self.assertEqual(self.browser.js("document.title"), oracle.TITLE)
        self.assertEqual(self.browser.js(
            "getComputedStyle(document.getElementById('frmVesk')).backgroundColor"),
            rgb(oracle.PINK))
        # The reveal's halves, hidden at start, have their places too.
        for half_id, key in (("imgUp", "REVEAL_UP"), ("imgDown", "REVEAL_DOWN")):
            rect = self.browser.js(f"""(() => {{ const e = document.getElementById('{half_id}');
                e.hidden = false; const r = e.getBoundingClientRect(); e.hidden = true;
                return [r.x, r.y, r.width, r.height]; }})()""")
            self.assertEqual(rect, list(getattr(oracle, key)))

    def test_the_instruction_is_set_in_the_desktops_font(self):
        # The blue ink of the instruction covers the same columns and rows as on the desktop,
        # within a pixel: a fallback font would set it wider or narrower.
        def ink(image):
            x0, y0, w, h = oracle.LABELS["Label2"]["rect"]
            points = [(x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w)
                      if image.pixel(x, y)[2] > 160 and image.pixel(x, y)[0] < 150]
            return (min(p[0] for p in points), min(p[1] for p in points),
                    max(p[0] for p in points), max(p[1] for p in points))
        web = ink(self.browser.screenshot())
        desktop = ink(read_png(DESKTOP_SHOT))
        for got, want in zip(web, desktop):
            self.assertLessEqual(abs(got - want), 1, f"ink box {web} against the desktop's {desktop}")
        # And the instruction's first font, the page's own, is one the browser loaded.
        self.assertTrue(self.browser.js("""(() => {
            const bare = (name) => name.trim().replace(/^["']|["']$/g, '');
            const family = bare(getComputedStyle(document.getElementById('Label2')).fontFamily
                .split(',')[0]);
            return family !== 'sans-serif' && document.fonts.check(`16px "${family}"`, 'めくった')
                && [...document.fonts].some((f) => f.status === 'loaded'
                    && bare(f.family) === family); })()"""))

    def test_the_page_names_itself_and_asks_for_nothing_elsewhere(self):
        self.assertEqual(self.browser.js("document.title"), oracle.TITLE)
        self.assertEqual(self.browser.js(
            "[...document.querySelectorAll('link[rel=icon]')].map((l) => l.sizes.value)"),
            ["16x16", "32x32"])
        manifest = self.browser.js("fetch('manifest.webmanifest').then((r) => r.json())")
        self.assertEqual(manifest["name"], oracle.TITLE)
        self.assertEqual(manifest["id"], "./")
        self.assertEqual({i["sizes"] for i in manifest["icons"]}, {"192x192", "512x512"})
        # A home screen that cuts its own shape (Android's, iOS's) gets an opaque icon whose
        # tile lies inside the circle of 40 % of the side that every such shape keeps.
        maskable = [i["src"] for i in manifest["icons"] if i["purpose"] == "maskable"]
        touch = self.browser.js("[...document.querySelectorAll('link[rel=apple-touch-icon]')]"
                                ".map((l) => l.getAttribute('href'))")
        self.assertEqual(len(maskable), 1)
        self.assertEqual(len(touch), 1)
        self.assertEqual(self.browser.js(
            "document.querySelector('meta[name=apple-mobile-web-app-title]').content"),
            oracle.TITLE)
        for src, side in ((maskable[0], 512), (touch[0], 180)):
            with Image.open(os.path.join(SITE, src)) as icon:
                pixels = icon.convert("RGBA")
            self.assertEqual(pixels.size, (side, side))
            outside = {pixels.getpixel((x, y)) for y in range(side) for x in range(side)
                       if (x + 0.5 - side / 2) ** 2 + (y + 0.5 - side / 2) ** 2 > (0.4 * side) ** 2}
            # The board's pink, opaque, as near as the icon's 256 colours give it.
            self.assertEqual([p for p in outside if p[3] != 255 or max(
                abs(a - b) for a, b in zip(p, oracle.PINK)) > 2], [], src)
        policy = self.browser.js("document.querySelector('meta[http-equiv=Content-Security-Policy]')"
                                 ".content")
        # Scripts from the site, the WebAssembly they compile, and the page's own inline script
        # by its digest: no other inline script runs.
        inline = self.browser.js("[...document.scripts].filter((s) => !s.src)"
                                 ".map((s) => s.textContent)")
        self.assertEqual(len(inline), 1)
        digests = {"'sha256-%s'" % base64.b64encode(hashlib.sha256(text.encode()).digest())
                   .decode() for text in inline}
        sources = next(d.split()[1:] for d in policy.split(";") if d.split()[0] == "script-src")
        self.assertEqual(sorted(sources), sorted(["'self'", "'wasm-unsafe-eval'", *digests]))
        # Every request of the page's, as the browser logs them where its driver can see them,
        # and as the page itself times them in any engine.
        self.browser.open(self.site.url)
        timed = self.browser.js("""[location.href, ...performance.getEntriesByType('resource')
            .map((e) => e.name)]""")
        logged = self.browser.can(NETWORK_LOG)
        for urls in (timed, self.browser.requested_urls()) if logged else (timed,):
            self.assertGreater(len(urls), 5)
            self.assertEqual([u for u in urls if not u.startswith(self.site.url)
                              and not u.startswith("data:")], [])
        self.assertEqual(self.browser.js("document.cookie"), "")
        self.assertEqual(self.browser.js("localStorage.length + sessionStorage.length"), 0)
        # Script that is not the page's own does not run, and the browser says so.
        self.browser.js("""addEventListener('securitypolicyviolation', (e) => {
            window.blocked = e.violatedDirective; })""")
        self.browser.js("""(() => { const s = document.createElement('script');
            s.textContent = 'document.documentElement.dataset.injected = 1';
            document.head.append(s); })()""")
        self.assertIsNone(self.browser.js("document.documentElement.dataset.injected || null"))
        self.browser.wait_for("window.blocked")  # the report comes in a task of its own
        self.browser.clear_problems()


class Crisp(Page):
    """Screens of every pixel ratio, in a browser of their own: once it holds the larger drawing,
    a browser may show it on an ordinary screen too."""

    def test_the_pictures_follow_the_screens_pixel_ratio(self):
        self.needs(PIXEL_RATIO)
        # The board's pictures offer the browser the drawings a phone or a desktop needs (1x and
        # 2x); where the browser's choice is large enough, the page leaves it alone and fetches
        # no back a second time; at 3x it puts in the drawing the srcset lacks.
        replaced = """[...document.querySelectorAll('#frmVesk img')]
            .filter((i) => !i.classList.contains('store') && !i.hasAttribute('srcset'))
            .map((i) => i.parentElement.id || i.id)"""
        for scale, wanted, replacing in ((1, "back.webp", False), (1.5, "back@2x.webp", False),
                                         (2, "back@2x.webp", False), (3, "back@3x.webp", True)):
            with self.subTest(scale=scale):
                self.browser.screen(WIDTH, HEIGHT, scale=scale)
                self.browser.open(self.site.url)
                self.assertEqual(set(self.state()["pictures"]), {wanted})
                self.assertEqual(len(self.browser.js(replaced)), 10 if replacing else 0)
        # At 2x the card shows the larger drawing pixel for pixel.
        self.browser.screen(WIDTH, HEIGHT, scale=2)
        self.browser.open(self.site.url)
        shot = self.browser.screenshot()
        x, y, w, h = CARDS[0]
        # (The page's WebP, read by Pillow, the library that made it from the BMP.)
        with Image.open(os.path.join(SITE, "pictures", "back@2x.webp")) as big:
            self.assertEqual(shot.rgb_rows(2 * x, 2 * y, 2 * w, 2 * h), big.convert("RGB").tobytes())


class Faces(Page):
    def test_each_face_in_lines_is_the_desktops_drawing(self):
        # The page's faces are the generator's outlines of the desktop's pictures: in the found
        # pair's upper half, the ink falls where it does in the desktop's large drawing.
        assets = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
        x, y, w, h = oracle.REVEAL_UP
        for value in range(10):
            with self.subTest(face=value):
                self.browser.js(f"""(() => {{ const img = document.getElementById('imgUp');
                    img.removeAttribute('srcset');
                    img.src = document.getElementById('imgReverse-{value}').src;
                    img.hidden = false; return img.decode(); }})()""")
                with Image.open(os.path.join(assets, f"face{value}@2x.jpg")) as large:
                    desktop = large.convert("RGB").resize((w, h), Image.LANCZOS)
                ink = lambda rgb: sum(rgb) < 200
                inked = sum(ink(desktop.getpixel((i, j))) for j in range(h) for i in range(w))
                self.assertGreater(inked, w * h // 20)
                # Headless Firefox may paint a new picture some frames after it is decoded: the
                # screen is read again for a while before it is judged.
                deadline = time.monotonic() + 3
                while True:
                    shot = self.browser.screenshot()
                    differing = sum(ink(shot.pixel(x + i, y + j)) != ink(desktop.getpixel((i, j)))
                                    for j in range(h) for i in range(w))
                    if differing < inked // 20 or time.monotonic() > deadline:
                        break
                    time.sleep(0.2)
                self.assertLess(differing, inked // 20, f"{differing} of {inked} inked pixels")


class Play(Page):
    def play_perfectly(self, pairs=5):
        """Plays as the tests' player with a perfect memory until `pairs` pairs are found (a
        whole game unless told); returns the turns taken."""
        seen, found, turns = {}, set(), 0
        while True:
            state = self.state()
            left = [i for i in range(10) if not state["removed"][i] and i not in found]
            if not left:
                return turns
            first, second = next_picks({p: v for p, v in seen.items() if p in left}, left)
            self.pick(first)
            seen[first] = face_of(self.state()["names"][first])
            if second is None:
                second, _ = next_picks({p: v for p, v in seen.items() if p in left},
                                       [p for p in left if p != first], open_place=first)
            self.pick(second)
            seen[second] = face_of(self.state()["names"][second])
            turns += 1
            state = self.state()
            self.assertEqual(state["label1"], str(turns))
            self.assertLessEqual(len(self.faces_up(state)), 2)
            if state["reveal"]:
                found.update(p for p in self.faces_up(state))
            if len(found) == 2 * pairs:
                return turns

    def test_a_whole_game_ends_with_the_box_and_offers_a_new_deal(self):
        def ends_with_the_box(turns):
            self.browser.wait_for("document.getElementById('message').open",
                                  timeout=oracle.REMOVAL_MS / 1000 + 5)
            state = self.state()
            self.assertEqual(state["box"], "おつかれさま")
            self.assertEqual(state["removed"], [True] * 10)
            self.assertEqual(state["label1"], str(turns))
            self.assertEqual(state["focus"], "message-ok")

        ends_with_the_box(self.play_perfectly())
        self.press_button("Enter")
        self.browser.wait_for("!document.getElementById('again').hidden")
        state = self.state()
        self.assertTrue(state["again"])
        self.assertEqual(state["focus"], "again")
        self.press_button(" ")
        self.browser.wait_for("document.getElementById('again').hidden")
        state = self.state()
        self.assertEqual(state["removed"], [False] * 10)
        self.assertEqual((state["label1"], state["label3"]), ("", ""))
        self.assertEqual(state["focus"], "cmdRetire")
        ends_with_the_box(self.play_perfectly())

    def test_a_miss_turns_back_and_a_pair_leaves_after_their_delays(self):
        self.click_card(0)
        self.click_card(1)
        state = self.state()
        self.assertEqual(state["label1"], "1")
        self.assertEqual(set(self.faces_up(state)), {0, 1})
        if state["reveal"]:
            time.sleep(oracle.REMOVAL_MS / 2000)
            self.assertTrue(self.state()["reveal"], "the pair left before its second was up")
            self.browser.wait_for("document.getElementById('imgFace-0').hidden", timeout=5)
            self.assertFalse(self.state()["reveal"])
        else:
            time.sleep(oracle.FLIP_BACK_MS / 2000)
            self.assertEqual(set(self.faces_up(self.state())), {0, 1}, "turned back too soon")
            self.browser.wait_for("!/表/.test(document.getElementById('imgFace-0')"
                                  ".getAttribute('aria-label'))", timeout=5)
            self.assertEqual(self.faces_up(self.state()), {})
        self.assertEqual(self.state()["label1"], "1")

    def test_a_double_click_picks_once_and_a_click_during_a_delay_cuts_it_short(self):
        # The board as each click leaves it, taken in the page: on a busy machine the miss may
        # turn back before the test could read it.
        self.browser.js(f"(window.afterClick = [], addEventListener('click', () => "
                        f"afterClick.push({STATE})))")
        self.click_card(0)
        self.click_card(1, count=2)  # closes the turn; the second press picks nothing
        self.browser.wait_for("afterClick.length === 3")
        state = self.browser.js("afterClick[2]")
        self.assertEqual(state["label1"], "1")
        self.assertEqual(set(self.faces_up(state)), {0, 1})
        self.click_card(3)  # at once: the turn before is settled first
        state = self.state()
        self.assertEqual(state["label1"], "1")
        self.assertIn(3, self.faces_up(state))
        self.assertLessEqual(len(self.faces_up(state)), 2)

    def test_retiring_ends_the_game_and_the_board_stops_answering(self):
        self.retire()
        self.browser.wait_for("document.getElementById('message').open")
        state = self.state()
        self.assertEqual(state["box"], "だめねぇ...")
        self.assertEqual(self.browser.js("""(() => { const box = document.getElementById('message');
            return [box.getAttribute('role'), document.getElementById(
              box.getAttribute('aria-labelledby')).textContent]; })()"""),
            ["alertdialog", oracle.TITLE])
        if self.browser.can(ACCESSIBILITY):
            self.assertEqual(self.browser.accessible_count("alertdialog", oracle.TITLE), 1)
        self.click_card(0)  # the box is modal
        self.assertIsNone(face_of(self.state()["names"][0]))
        self.browser.key("Escape")
        self.browser.wait_for("!document.getElementById('again').hidden")
        self.click_card(0)  # the game is over
        state = self.state()
        self.assertIsNone(face_of(state["names"][0]))
        self.assertTrue(state["again"])
        self.assertEqual(state["focus"], "again")
        self.press_button("Enter")
        self.browser.wait_for("document.getElementById('again').hidden")
        # Another card: the same one clicked again this soon would be the second press of a
        # double-click, which picks nothing, where the browser counts the clicks itself.
        self.click_card(1)
        self.assertIsNotNone(face_of(self.state()["names"][1]))

    def test_a_removed_card_clicked_by_script_changes_nothing(self):
        # A hidden card still takes a script's click() and key events: neither the page nor the
        # game behind it picks it, however often the pair is "found" again.
        self.play_perfectly(pairs=1)
        self.browser.wait_for("document.getElementById('imgUp').hidden",
                              timeout=oracle.REMOVAL_MS / 1000 + 5)
        state = self.state()
        removed = [p for p in range(10) if state["removed"][p]]
        self.assertEqual(len(removed), 2)
        self.browser.js(f"""(() => {{
            for (let i = 0; i < 5; ++i) {{
              for (const p of {removed}) {{
                const card = document.getElementById('imgFace-' + p);
                card.click();
                card.dispatchEvent(new KeyboardEvent('keydown', {{key: 'Enter'}}));
              }}
            }}
            return true; }})()""")
        time.sleep((oracle.REMOVAL_MS + 300) / 1000)  # a pair found again would have left by now
        self.assertEqual(self.state(), state)

    def test_space_at_start_presses_the_button(self):
        self.assertEqual(self.state()["focus"], "cmdRetire")
        self.press_button(" ")
        self.browser.wait_for("document.getElementById('message').open")
        self.assertEqual(self.state()["box"], "だめねぇ...")
        self.press_button(" ")
        self.browser.wait_for("!document.getElementById('again').hidden")
        self.assertEqual(self.state()["focus"], "again")


class Keyboard(Page):
    def test_tab_and_the_arrows_go_round_the_ring(self):
        self.browser.key("Tab")
        self.assertEqual(self.state()["focus"], f"imgFace-{RING[0]}")
        for place in range(1, 10):
            self.browser.key("ArrowRight" if place % 2 else "ArrowDown")
            self.assertEqual(self.state()["focus"], f"imgFace-{RING[place]}")
        self.browser.key("ArrowRight")  # round the ring again
        self.assertEqual(self.state()["focus"], f"imgFace-{RING[0]}")
        self.browser.key("ArrowLeft")
        self.assertEqual(self.state()["focus"], f"imgFace-{RING[9]}")
        self.browser.key("Tab")
        self.assertEqual(self.state()["focus"], "cmdRetire")
        self.needs(SHIFTED_KEYS)  # backwards
        self.browser.key("Tab", shift=True)
        self.assertEqual(self.state()["focus"], f"imgFace-{RING[9]}")
        for place in range(8, -1, -1):
            self.browser.key("Tab", shift=True)
            self.assertEqual(self.state()["focus"], f"imgFace-{RING[place]}")
        self.browser.key("Tab", shift=True)
        self.assertEqual(self.state()["focus"], "cmdRetire")

    def test_space_and_enter_turn_the_focused_card_once_per_press(self):
        self.browser.key("Tab")
        self.browser.key(" ")
        first = RING[0]
        self.assertIsNotNone(face_of(self.state()["names"][first]))
        self.browser.key("ArrowRight")
        # Held down: the key repeats, and the card is still picked once, closing the turn. A
        # second pick would have turned the first card back and opened a new turn. (Without
        # HELD_KEYS, pressed once.)
        self.browser.key("Enter", repeats=5 if self.browser.can(HELD_KEYS) else 0)
        state = self.state()
        self.assertEqual(state["label1"], "1")
        self.assertEqual(set(self.faces_up(state)) | set(i for i in range(10) if state["removed"][i]),
                         {first, RING[1]})

    def test_the_focused_card_is_framed_and_a_mouse_player_sees_no_frame(self):
        x, y, w, h = CARDS[RING[0]]
        before = self.browser.screenshot()
        self.click_card(RING[0])
        self.assertEqual(self.state()["focus"], "cmdRetire")
        self.browser.key("Tab")
        self.assertEqual(self.state()["focus"], f"imgFace-{RING[0]}")
        self.needs(FOCUS_LOOKS)
        shot = self.browser.screenshot()
        self.assertEqual(shot.pixel(x, y + h // 2), (0, 0, 0))
        self.assertEqual(shot.pixel(x + 1, y + h // 2), (0, 0, 0))
        self.assertEqual(shot.pixel(x + 2, y + h // 2), (255, 255, 255))
        self.assertEqual(shot.pixel(x + 3, y + h // 2), (255, 255, 255))
        self.assertNotEqual(before.pixel(x, y + h // 2), (0, 0, 0))

    def test_a_removed_focused_card_hands_the_focus_on(self):
        # Learn the board with the mouse, two cards a turn (each click settles the turn before).
        values = {}
        for p in range(10):
            self.pick(p)
            values[p] = face_of(self.state()["names"][p])
        time.sleep((oracle.REMOVAL_MS + 300) / 1000)  # the last turn settles by itself
        state = self.state()
        on_board = [p for p in RING if not state["removed"][p]]
        if len(on_board) < 4:
            self.skipTest("the board was cleared while learning it")
        focused = on_board[0]
        partner = next(p for p in on_board if values[p] == partner_of(values[focused]))
        # The focus comes onto the card from the keyboard; the mouse finishes the pair.
        self.browser.key("Tab")
        self.assertEqual(self.state()["focus"], f"imgFace-{focused}")
        self.browser.key(" ")
        self.pick(partner)
        self.assertTrue(self.state()["reveal"])
        self.browser.wait_for(f"document.getElementById('imgFace-{focused}').hidden", timeout=5)
        left = [p for p in on_board if p not in (focused, partner)]
        self.assertEqual(self.state()["focus"], f"imgFace-{left[0]}")

BOARD_ON_SCREEN = """(() => { const r = document.getElementById('frmVesk').getBoundingClientRect();
    return [r.x, r.y, r.width, r.height]; })()"""


class Touch(Page):
    screen = dict(width=360, height=640, scale=3, mobile=True)

    def on_screen(self, rect):
        """The centre of `rect`, a place on the board, where the screen shows it."""
        x, y, w, _ = self.browser.js(BOARD_ON_SCREEN)
        cx, cy = centre(rect, w / WIDTH)
        return x + cx, y + cy

    def test_the_board_fits_a_phone_upright(self):
        sizes = self.browser.js("""({scroll: document.scrollingElement.scrollWidth,
            width: innerWidth, board: document.getElementById('frmVesk').getBoundingClientRect()
              .toJSON(), zoom: visualViewport.scale})""")
        self.assertLessEqual(sizes["scroll"], 360)
        self.assertEqual(sizes["width"], 360)
        self.assertEqual(sizes["zoom"], 1)
        self.assertAlmostEqual(sizes["board"]["width"], 360, delta=1)
        self.assertAlmostEqual(sizes["board"]["height"], 360 * HEIGHT / WIDTH, delta=1)
        self.assertGreaterEqual(sizes["board"]["x"], 0)

    def test_a_tap_turns_a_card_once_and_a_double_tap_neither_zooms_nor_picks_twice(self):
        self.needs(TOUCH)
        self.browser.tap(*self.on_screen(CARDS[0]))
        state = self.state()
        self.assertIsNotNone(face_of(state["names"][0]))
        self.assertEqual(state["label1"], "")
        if self.browser.can(DOUBLE_TAP):
            self.browser.tap(*self.on_screen(CARDS[1]), count=2)
        else:  # two taps are two single taps there: the second card by one tap
            self.browser.tap(*self.on_screen(CARDS[1]))
        state = self.state()
        self.assertEqual(state["label1"], "1")
        self.assertEqual(set(self.faces_up(state)) | {i for i in range(10) if state["removed"][i]},
                         {0, 1})
        # A drag over the board scrolls nothing.
        x, y = self.on_screen(CARDS[5])
        self.browser.touch_drag([(x + step * 20, y - step * 15) for step in range(8)])
        self.assertEqual(self.browser.js("[scrollX, scrollY, visualViewport.scale]"), [0, 0, 1])


class Fit(Page):
    """The board on screens of every shape and pixel ratio, each in a page of its own."""

    # (width, height, pixel ratio): a phone upright and on its side, a tablet, a large tablet.
    TOUCH = ((360, 640, 3), (740, 360, 3), (768, 1024, 2), (1024, 1366, 2))

    def open_on(self, width, height, scale, mobile):
        self.browser.screen(width, height, scale=scale, mobile=mobile)
        self.browser.open(self.site.url)
        return self.browser.js(BOARD_ON_SCREEN)

    def assert_filled_and_centred(self, width, height, board):
        x, y, w, h = board
        fill = min(width / WIDTH, height / HEIGHT)
        self.assertAlmostEqual(w, WIDTH * fill, delta=0.01)
        self.assertAlmostEqual(h, HEIGHT * fill, delta=0.01)
        # Centred, to the screen pixel the board's corner is put on.
        self.assertAlmostEqual(x, (width - w) / 2, delta=0.5)
        self.assertAlmostEqual(y, (height - h) / 2, delta=0.5)

    def test_a_touch_screen_is_filled_along_its_limiting_side_with_the_board_centred(self):
        self.needs(MOBILE)
        for width, height, scale in self.TOUCH:
            with self.subTest(screen=f"{width}x{height} at {scale}"):
                self.assert_filled_and_centred(width, height,
                                               self.open_on(width, height, scale, True))
                self.assertEqual(self.browser.js("[scrollX, scrollY, visualViewport.scale]"),
                                 [0, 0, 1])
        # Turned on its side, the phone refits the board without a reload.
        self.open_on(360, 640, 3, True)
        self.browser.js("window.unreloaded = true")
        self.browser.screen(640, 360, scale=3, mobile=True)
        self.browser.wait_for("document.getElementById('frmVesk').getBoundingClientRect().height"
                              " > 300")
        self.assert_filled_and_centred(640, 360, self.browser.js(BOARD_ON_SCREEN))
        self.assertTrue(self.browser.js("window.unreloaded"))

    def test_a_desktop_window_shows_the_board_at_its_own_pixels_centred(self):
        x, y, w, h = self.open_on(1366, 768, 1, False)
        self.assertEqual([w, h], [WIDTH, HEIGHT])
        self.assertEqual([x, y], [(1366 - WIDTH) // 2, (768 - HEIGHT) // 2])
        # To the pixel: the board's pixels are those of the window of its own size (WebKitGTK
        # sets the text's glyphs a little differently at another place on the screen).
        shot = self.browser.screenshot()
        self.browser.screen(WIDTH, HEIGHT)
        self.browser.open(self.site.url)
        own = self.browser.screenshot()
        self.assertEqual(differing_outside_text(shot, own, x, y)[:10], [])
        # A smaller window scales it down, whole, still centred (to the pixel its corner is put
        # on); never up.
        x, y, w, h = self.open_on(400, 600, 1, False)
        self.assertAlmostEqual(w, 400, delta=0.01)
        self.assertAlmostEqual(y, (600 - h) / 2, delta=1)

    def test_no_picture_is_shown_more_than_a_quarter_larger_than_it_was_drawn(self):
        # Both halves of the reveal show a face, the largest any picture is shown.
        # Once every picture is in: a picture swapped while it loads cancels its request, which
        # the service worker can answer only with an error.
        show_reveal = """(async () => {
            await Promise.all([...document.images].map((i) => i.decode().catch(() => null)));
            for (const id of ['imgUp', 'imgDown']) {
            const img = document.getElementById(id);
            img.removeAttribute('srcset');
            img.src = document.getElementById('imgReverse-0').src; img.hidden = false; } })()"""
        # A picture's own width in pixels, whatever density a srcset gave it.
        enlarged = """(async () => {
            const shown = [...document.querySelectorAll('#frmVesk img')].filter((i) =>
                i.offsetParent && !i.classList.contains('store'));  // the store is never seen
            await Promise.all(shown.map((i) => i.decode().catch(() => null)));
            return Promise.all(shown.map(async (i) => {
              const own = new Image();
              own.src = i.currentSrc;
              await own.decode();
              return [i.currentSrc.replace(/.*\\//, ''),
                      i.getBoundingClientRect().width * devicePixelRatio / own.naturalWidth];
            }));
          })()"""
        self.needs(PIXEL_RATIO)
        # Touch screens where the driver can make one; a browser on a desktop everywhere.
        screens = [(w, h, s, True) for w, h, s in self.TOUCH if self.browser.can(MOBILE)] + [
            (1366, 768, 1, False), (WIDTH, HEIGHT, 1.5, False), (WIDTH, HEIGHT, 2, False)]
        for width, height, scale, mobile in screens:
            with self.subTest(screen=f"{width}x{height} at {scale}"):
                self.open_on(width, height, scale, mobile)
                self.browser.js(show_reveal)
                shown = self.browser.js(enlarged)
                self.assertTrue(shown)
                # The faces are drawn in lines, sharp at every size.
                faces = {n for n, _ in shown if n.startswith("face")}
                self.assertIn("face0.svg", faces)
                self.assertEqual({n for n in faces if not n.endswith(".svg")}, set())
                raster = [(n, round(r, 3)) for n, r in shown if not n.endswith(".svg")]
                self.assertTrue(raster)
                self.assertEqual([(n, r) for n, r in raster if r > 1.25], [])


class Weight(unittest.TestCase):
    """What a first visit transfers, the service worker's own requests included, in a browser of
    its own on a server that adds nothing to what it sends."""

    def test_a_first_visit_is_light_on_a_phone_and_on_a_desktop(self):
        if ENGINE == "webkit":
            # WebKitGTK's service worker does not take the page's files from the HTTP cache when
            # the server names no cache lifetime (the tests' server names none), and fetches
            # every one again: 178 KiB at 1x. docs/web.md's hosting section says what a host sets.
            self.skipTest("webkit's worker fetches the page's files a second time")
        site = Site(SITE)
        try:
            for width, height, scale, mobile, most_kib in ((360, 640, 3, True, 150),
                                                           (WIDTH, HEIGHT, 1, False, 100)):
                with self.subTest(screen=f"{width}x{height} at {scale}"):
                    sent, asked = first_visit(site, site.url, width, height, scale, mobile,
                                              engine=ENGINE)
                    self.assertLessEqual(sent / 1024, most_kib, by_kind(SITE, asked))
        finally:
            site.stop()


class ScreenReader(Page):
    def test_cards_are_buttons_named_round_the_ring_and_turns_are_announced(self):
        # The cards' names round the ring, as the page gives them and as the engine's
        # accessibility tree shows them where its driver can read it.
        self.assertEqual([self.state()["names"][p] for p in RING],
                         [say("card_face_down", n=n) for n in range(1, 11)])
        if self.browser.can(ACCESSIBILITY):
            for name in [say("card_face_down", n=n) for n in range(1, 11)] + [oracle.RETIRE_CAPTION]:
                self.assertEqual(self.browser.accessible_count("button", name), 1, name)
        self.assertEqual(self.browser.js("""[...document.querySelectorAll('[aria-live]')]
            .map((e) => e.getAttribute('aria-live'))"""), ["polite"])

        first, second = RING[0], RING[1]
        self.click_card(first)
        state = self.state()
        v1 = face_of(state["names"][first])
        self.assertEqual(state["names"][first], say("card_face_up", n=1, half=half(v1)))
        self.assertEqual(state["announced"], say("turned_up", n=1, half=half(v1)))
        self.click_card(second)
        state = self.state()
        v2 = face_of(state["names"][second])
        said = state["announced"]
        self.assertTrue(said.startswith(say("turned_up", n=2, half=half(v2)) + JOIN), said)
        if v2 == partner_of(v1):
            upper = max(v1, v2)
            self.assertIn(say("pair_found", word=WORDS[upper - 5]), said)
        else:
            self.assertIn(say("missed", first=half(v1), second=half(v2)), said)
        self.assertTrue(said.endswith(JOIN + say("counter", caption=1) + JOIN + state["label3"]),
                        said)
        self.assertEqual(self.browser.js("document.getElementById('Label1').getAttribute('aria-label')"),
                         say("counter", caption=1))


class Offline(Page):
    def test_after_one_visit_the_game_plays_without_the_network(self):
        self.browser.wait_for("navigator.serviceWorker.controller !== null", timeout=15)
        # What the browser asks of a page before it offers to install it as an app.
        if self.browser.can(INSTALLABILITY):
            self.assertEqual(self.browser.installability_errors(), [])
        # Every picture the page shows and every icon it names, stored.
        self.browser.wait_for(STORED, timeout=15)
        self.site.stop()
        try:
            self.browser.open(self.site.url)
            self.click_card(0)
            self.assertIsNotNone(face_of(self.state()["names"][0]))
            # Every picture of the board comes from the worker's store.
            self.browser.wait_for("""[...document.querySelectorAll('#frmVesk img')]
                .every((i) => i.complete && i.naturalWidth > 0)""", timeout=10)
            # The page hands the worker its pictures once it is up, and the worker stores them:
            # without the network that fails, and must fail quietly.
            time.sleep(1)
        finally:
            type(self).site = self.serve()  # later tests of the class get a server again


class Storm(Page):
    """Clicks, double-clicks, taps and keys faster than the delays, with a fixed seed."""

    SEED = int(os.environ.get("VESK_WEB_STORM_SEED", "20261213"))
    EVENTS = 400

    def test_the_board_never_mixes_two_turns(self):
        rng = random.Random(self.SEED)
        print(f"web storm seed {self.SEED}", file=sys.stderr)
        self.browser.js("""(() => { window.heard = []; new MutationObserver(() => heard.push(
            document.getElementById('announcer').textContent)).observe(
            document.getElementById('announcer'), {childList: true, characterData: true,
                                                     subtree: true}); })()""")
        self.browser.screen(WIDTH, HEIGHT, touch=True)
        for n in range(self.EVENTS):
            kind = rng.random()
            if kind < 0.45:
                self.click_card(rng.randrange(10), count=rng.choice((1, 1, 1, 2)))
            elif kind < 0.6:
                self.browser.tap(*centre(CARDS[rng.randrange(10)]))
            elif kind < 0.7:
                self.browser.click(rng.randrange(WIDTH), rng.randrange(HEIGHT - 70))
            else:
                self.browser.key(rng.choice(["Tab", "ArrowRight", "ArrowLeft", " ", "Enter", " "]),
                                 shift=rng.random() < 0.2)
            if rng.random() < 0.1:
                time.sleep(rng.choice((0.1, 0.3, 0.6, 1.1)))
            state = self.state()
            if state["box"] is not None:  # the last pair, or a key on the button: deal again
                self.browser.key("Escape")
                self.browser.wait_for("document.activeElement.id === 'again'")
                self.press_button("Enter")
                self.browser.wait_for("document.getElementById('again').hidden")
                self.browser.js("heard.length = 0")
                continue
            up = self.faces_up(state)
            self.assertLessEqual(len(up), 2, f"event {n}: {state}")
            # Each closed turn is announced once with its count; a removal repeats the count of
            # the turn that found the pair.
            counts = [count for count in map(turn_count, self.browser.js("heard"))
                      if count is not None]
            turns = int(state["label1"] or 0)
            self.assertEqual(counts, list(range(1, turns + 1)),
                             f"event {n}: heard {self.browser.js('heard')}, {state}")
            self.assertEqual(sum(state["removed"]) % 2, 0)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], *sys.argv[4:]], verbosity=2)
