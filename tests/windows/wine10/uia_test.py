#!/usr/bin/python3
"""The Windows program as a Windows screen reader meets it, under Debian 13's Wine 10.

Wine 10 reads the program through UI Automation (Debian 12's Wine 8 cannot), so a small client,
vesk_uia_reader, runs beside it in the same Wine prefix and prints the tree, each focus change
and each window that opens. The program is played by real keys (xdotool), as Wine 10 has no
Invoke: the shared player's picks, reached with the arrows, until a pair has left the board.
Wine 10 delivers no notification event to a client, but its UiaRaiseNotificationEvent logs each
call, words and all, in the +uiautomation trace: there each announcement of a turn must
show as one call with the game's own words, as an important notification (every one delivered)
of the "Vesk" activity, and nothing more.

Usage: uia_test.py RUN FOLDER READER PREFIX [unittest options]: RUN is tests/windows/wine10/run,
FOLDER the portable folder, READER vesk_uia_reader.exe, PREFIX a folder for the Wine prefix, made
anew and removed after; the display is the caller's. Needs root (the Debian 13 root is entered
with chroot): without it the test is skipped (status 77).
"""

import os
import re
import shutil
import subprocess
import sys
import threading
import time
import unittest

from vesk_testlib.game import Game
from vesk_testlib.player import next_picks
from vesk_testlib.oracle import (FACE_VALUE, FLIP_BACK_MS, JOIN, REMOVAL_MS, RETIRE_CAPTION,
                                 TITLE, find, half, partner_of, read)

RUN = FOLDER = READER = PREFIX = None

# UI Automation's control types.
BUTTON, TEXT = "50000", "50020"

# One call as Wine 10 logs it: provider, kind, processing, the words and the activity, each
# string as Wine's debugstr_w writes it (a truncated one goes on with "..." after its quote).
CALL = re.compile(r'UiaRaiseNotificationEvent \(\w+, (\d+), (\d+), L"((?:[^"\\]|\\.)*)"(\.\.\.)?, '
                  r'L"((?:[^"\\]|\\.)*)"')
ESCAPE = re.compile(r'\\([0-9a-f]{4}|[nrt"\\])')


def unescape(text):
    """A string as debugstr_w wrote it: every character outside printable ASCII as a backslash
    and four hex digits."""
    plain = {"n": "\n", "r": "\r", "t": "\t", '"': '"', "\\": "\\"}
    return ESCAPE.sub(lambda m: plain.get(m.group(1)) or chr(int(m.group(1), 16)), text)


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


class Reader:
    """vesk_uia_reader beside the game: its lines as (what, control type, AutomationId, name)."""

    def __init__(self):
        shutil.copy(READER, os.path.join(PREFIX, "vesk_uia_reader.exe"))
        self.proc = subprocess.Popen([RUN, FOLDER, PREFIX, "wine", "/prefix/vesk_uia_reader.exe",
                                      TITLE], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, encoding="utf-8")
        self.lines = []
        self._thread = threading.Thread(target=self._read, daemon=True)
        self._thread.start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.append(tuple(line.rstrip("\n").split("\t")))

    def seen(self, what):
        return [line[1:] for line in list(self.lines) if line[0] == what]

    def close(self):
        self.proc.stdin.close()
        try:
            self.proc.wait(20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self._thread.join(5)
        self.proc.stdout.close()


def wait_until(what, condition, timeout=10.0, story=lambda: ""):
    """Polls `condition` until it holds; fails after `timeout`, telling `story()`."""
    end = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for " + what + "\n" + story())
        time.sleep(0.05)


class WindowsReaderTest(unittest.TestCase):
    def setUp(self):
        shutil.rmtree(PREFIX, ignore_errors=True)
        self.addCleanup(shutil.rmtree, PREFIX, ignore_errors=True)
        # Wine's server for the prefix ends too, and is waited for, before the prefix is removed.
        self.addCleanup(subprocess.run, [RUN, FOLDER, PREFIX, "wineserver", "-w"], check=False)
        self.addCleanup(subprocess.run, [RUN, FOLDER, PREFIX, "wineserver", "-k"], check=False)
        self.game = Game(RUN, extra={"WINEDEBUG": "+uiautomation"}, keep_errors=True,
                         arguments=[FOLDER, PREFIX, "wine", "/vesk/vesk.exe"])
        self.addCleanup(self.game.close)
        # Wine 10's first start in a new prefix makes it: a minute at most. The first X window of
        # that title may be made anew before it is shown (so no waiting search for it, which
        # fails when a window goes under it): the shown one takes the focus.
        wait_until("the window to take the focus", self.focus_window, 90)
        self.reader = Reader()
        self.addCleanup(self.reader.close)
        wait_until("the reader", lambda: ("ready",) in self.reader.lines, 60)

    def focus_window(self):
        shown = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.game.pid),
                                "--name", f"^{TITLE}$"], capture_output=True, text=True).stdout
        return any(subprocess.run(["xdotool", "windowfocus", "--sync", window],
                                  stderr=subprocess.DEVNULL).returncode == 0
                   for window in shown.split())

    def notifications(self):
        """(kind, processing, words, activity) of each call so far."""
        calls = []
        for line in list(self.game.lines):
            found = CALL.search(line)
            if found:
                kind, processing, words, cut, activity = found.groups()
                self.assertIsNone(cut, "the words were cut off in the trace: " + line)
                calls.append((int(kind), int(processing), unescape(words), unescape(activity)))
        return calls

    def wait_for(self, count, timeout=10.0):
        """The notifications' words once there are `count`; fails on more, or on fewer after
        `timeout`."""
        end = time.monotonic() + timeout
        while len(self.notifications()) < count and time.monotonic() < end:
            time.sleep(0.05)
        calls = self.notifications()
        self.assertEqual(len(calls), count, "\n".join(self.game.lines[-40:]))
        for kind, processing, _, activity in calls:
            self.assertEqual((kind, processing, activity), (4, 0, "Vesk"))
        return [words for _, _, words, _ in calls]

    def focus(self, count, timeout=10.0):
        """The focus event number `count` (from 1), once it has come: (control type, name)."""
        wait_until("focus event %d" % count, lambda: len(self.reader.seen("focus")) >= count,
                   timeout)
        control, _, name = self.reader.seen("focus")[count - 1]
        return control, name

    def check_tree(self):
        """Ten cards face down as buttons, the retire button, the counter and the comment as
        text; each with an AutomationId of its own."""
        elements = self.reader.seen("element")
        cards = {}
        for control, automation_id, name in elements:
            fields = read("card_face_down", name)
            if fields is not None:
                self.assertEqual(control, BUTTON, name)
                cards[int(fields["n"])] = automation_id
        self.assertEqual(sorted(cards), list(range(1, 11)), elements)
        self.assertIn((BUTTON, RETIRE_CAPTION), [(c, n) for c, _, n in elements])
        texts = [name for control, _, name in elements if control == TEXT]
        self.assertTrue(any(find("counter", name) is not None for name in texts), texts)
        self.assertTrue(any(find("comment", name) is not None for name in texts), texts)
        ids = [automation_id for _, automation_id, _ in elements if automation_id]
        self.assertTrue(all(cards.values()), cards)
        self.assertEqual(len(ids), len(set(ids)), elements)

    def settled_focus(self):
        """The number of focus events once none has come for half a second (a pair's removal
        passes the focus on a moment after its announcement)."""
        count = -1
        while count != len(self.reader.seen("focus")):
            count = len(self.reader.seen("focus"))
            time.sleep(0.5)
        return count

    def focused_card(self):
        """The number of the card the last focus event named, or None."""
        focus = self.reader.seen("focus")
        if not focus:
            return None
        name = focus[-1][2]
        for phrase in ("card_face_down", "card_face_up"):
            fields = read(phrase, name)
            if fields is not None:
                return int(fields["n"])
        return None

    def move_focus(self, number):
        """Right round the ring until card `number` has the focus, by its focus events."""
        for _ in range(12):
            before = self.settled_focus()
            if self.focused_card() == number:
                return
            xdotool("key", "Right")
            control, _ = self.focus(before + 1)
            self.assertEqual(control, BUTTON)
        self.assertEqual(self.focused_card(), number)

    def pick(self, number, count):
        """Card `number` turned with space: its face in the notification `count` (from 1)."""
        self.move_focus(number)
        xdotool("key", "space")
        words = self.wait_for(count)
        face = read("turned_up", words[-1].split(JOIN)[0])
        self.assertIsNotNone(face, words)
        self.assertEqual(face["n"], str(number), words)
        return face["half"], words[-1]

    def play_to_a_pair(self):
        """Tab to card 1, then turns by the shared player's picks (the arrows and space) until a
        pair has left the board: each pick's face, each turn's outcome and count, and the pair's
        removal, each one notification in the game's words; nothing when a miss turns back."""
        before = len(self.reader.seen("focus"))
        xdotool("key", "Tab")
        control, name = self.focus(before + 1)
        self.assertEqual((control, read("card_face_down", name)), (BUTTON, {"n": "1"}), name)
        seen, count = {}, 0
        for turn in range(1, 8):
            available = list(range(10))
            first, second = next_picks(seen, available)
            count += 1
            first_half, _ = self.pick(first + 1, count)
            seen[first] = FACE_VALUE[first_half]
            if second is None:
                _, second = next_picks(seen, available, first)
            count += 1
            second_half, words = self.pick(second + 1, count)
            seen[second] = FACE_VALUE[second_half]
            outcome = words.split(JOIN, 1)[1]
            self.assertEqual(find("counter", outcome), {"caption": str(turn)}, words)
            if half(partner_of(seen[first])) != second_half:
                self.assertEqual(find("missed", outcome),
                                 {"first": first_half, "second": second_half}, words)
                # The cards turning back are not news: nothing more is said.
                time.sleep(FLIP_BACK_MS / 1000 + 1)
                self.wait_for(count)
                continue
            self.assertIsNotNone(find("pair_found", outcome), words)
            # The pair leaves the board after a delay, and that is told once.
            count += 1
            removed = read("pair_removed", self.wait_for(count, REMOVAL_MS / 1000 + 10)[-1])
            self.assertIsNotNone(removed, words)
            self.assertEqual((removed["a"], removed["b"]), (str(first + 1), str(second + 1)))
            return count
        self.fail("no pair in seven turns")

    def retire(self, notifications):
        """Shift+Tab back to the retire button, space: the box takes the focus on its own button,
        and nothing is announced behind it. (Wine 10 delivered no window-opened event for the
        box here, so its text is not read.)"""
        for _ in range(12):
            before = self.settled_focus()
            xdotool("key", "shift+Tab")
            self.focus(before + 1)
            control, _, name = self.reader.seen("focus")[self.settled_focus() - 1]
            if name == RETIRE_CAPTION:
                break
        self.assertEqual((control, name), (BUTTON, RETIRE_CAPTION))
        xdotool("key", "space")
        story = lambda: "\n".join("\t".join(line) for line in self.reader.lines)
        wait_until("the box's button to take the focus", lambda: any(
            control == BUTTON and not automation_id.startswith("frmVesk")
            for control, automation_id, _ in self.reader.seen("focus")), 10, story)
        self.wait_for(notifications)

    def test_tree_focus_turns_to_a_pair_and_the_retire_box(self):
        self.check_tree()
        notifications = self.play_to_a_pair()
        self.retire(notifications)
        print("read:", *self.reader.lines, "notified:", *self.notifications(), sep="\n  ",
              file=sys.stderr)


if __name__ == "__main__":
    RUN, FOLDER, READER, PREFIX = sys.argv[1:5]
    del sys.argv[1:5]
    if os.geteuid() != 0:
        print("uia_test: skipped: the Debian 13 root needs root (chroot)")
        sys.exit(77)
    # Its mounts live in a mount namespace of their own, made private so that none reaches this
    # system's; inside a chroot (a bare-root check) the root is no mount point to make private.
    if subprocess.run(["unshare", "--mount", "--propagation", "private", "true"],
                      capture_output=True).returncode != 0:
        print("uia_test: skipped: no private mount namespace can be made here (inside a chroot?)")
        sys.exit(77)
    unittest.main()
