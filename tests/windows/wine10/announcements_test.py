#!/usr/bin/python3
"""A turn of the Windows program under Debian 13's Wine 10, as a Windows screen reader is told it.

Wine 10's uiautomationcore.dll has UiaRaiseNotificationEvent, which a reader of Windows speaks,
but no client can receive the event: the call only logs its arguments in Wine's uiautomation
trace. So the program runs with that trace on (WINEDEBUG=+uiautomation), is played by real keys
(xdotool: Tab, space, Right, as Wine 10 has no Invoke), and each announcement of the turn must
show as one such call, with the game's own words, as an important, most recent notification of
the "Vesk" activity, and nothing more.

Usage: announcements_test.py RUN FOLDER PREFIX [unittest options]: RUN is tests/windows/wine10/run,
FOLDER the portable folder, PREFIX a folder for the Wine prefix, made anew and removed after; the
display is the caller's. Needs root (the Debian 13 root is entered with chroot): without it the
test is skipped (status 77).
"""

import os
import re
import shutil
import subprocess
import sys
import time
import unittest

from vesk_testlib.game import Game
from vesk_testlib.oracle import (FACE_VALUE, FLIP_BACK_MS, JOIN, REMOVAL_MS, TITLE, find,
                                 half, partner_of, read)

RUN = FOLDER = PREFIX = None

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


class TraceTest(unittest.TestCase):
    def setUp(self):
        shutil.rmtree(PREFIX, ignore_errors=True)
        self.addCleanup(shutil.rmtree, PREFIX, ignore_errors=True)
        # Wine's server for the prefix ends too, before the prefix is removed.
        self.addCleanup(subprocess.run, [RUN, FOLDER, PREFIX, "wineserver", "-k"], check=False)
        self.game = Game(RUN, extra={"WINEDEBUG": "+uiautomation"}, keep_errors=True,
                         arguments=[FOLDER, PREFIX, "wine", "/vesk/vesk.exe"])
        self.addCleanup(self.game.close)
        # Wine 10's first start in a new prefix makes it: a minute at most.
        window = self.game.x_window(TITLE, timeout=90)
        xdotool("windowfocus", "--sync", window)
        time.sleep(1)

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
        """The calls once there are `count`; fails on more, or on fewer after `timeout`."""
        end = time.monotonic() + timeout
        while len(self.notifications()) < count and time.monotonic() < end:
            time.sleep(0.05)
        calls = self.notifications()
        self.assertEqual(len(calls), count, "\n".join(self.game.lines[-40:]))
        for kind, processing, _, activity in calls:
            self.assertEqual((kind, processing, activity), (4, 1, "Vesk"))
        return [words for _, _, words, _ in calls]

    def test_a_turn_is_told_as_notifications_in_the_games_words(self):
        # Tab from the retire button to card 1, turned with space.
        xdotool("key", "Tab")
        xdotool("key", "space")
        words = self.wait_for(1)
        first = read("turned_up", words[0])
        self.assertIsNotNone(first, words)
        self.assertEqual(first["n"], "1")
        self.assertIn(first["half"], FACE_VALUE)

        # The next card round the ring closes the turn: its face, then the outcome and the count.
        xdotool("key", "Right")
        xdotool("key", "space")
        words = self.wait_for(2)
        face, outcome = words[1].split(JOIN, 1)
        second = read("turned_up", face)
        self.assertIsNotNone(second, words)
        self.assertEqual(second["n"], "2")
        self.assertEqual(find("counter", outcome), {"caption": "1"}, words)
        pair = half(partner_of(FACE_VALUE[first["half"]])) == second["half"]
        if pair:
            self.assertIsNotNone(find("pair_found", outcome), words)
            # The pair leaves the board after a delay, and that is told once.
            removed = read("pair_removed", self.wait_for(3, REMOVAL_MS / 1000 + 10)[2])
            self.assertIsNotNone(removed, words)
            self.assertEqual((removed["a"], removed["b"], removed["turns"]), ("1", "2", "1"))
        else:
            self.assertEqual(find("missed", outcome),
                             {"first": first["half"], "second": second["half"]}, words)
            # The cards turning back are not news: nothing more is said.
            time.sleep(FLIP_BACK_MS / 1000 + 2)
            self.wait_for(2)
        print("heard:", *self.notifications(), sep="\n  ", file=sys.stderr)


if __name__ == "__main__":
    RUN, FOLDER, PREFIX = sys.argv[1:4]
    del sys.argv[1:4]
    if os.geteuid() != 0:
        print("announcements_test: skipped: the Debian 13 root needs root (chroot)")
        sys.exit(77)
    unittest.main()
