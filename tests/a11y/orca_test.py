#!/usr/bin/python3
"""The real program as a blind player hears it: Debian's Orca, headless (vesk_testlib.orca), with
the game played by real X key events (xdotool) alone. The player knows the board only from what
Orca says: which card has the focus, and the face each pick turns up.

What Orca adds of its own (role words such as "push button" or 「通知」, the keys it echoes, how it
reads punctuation) depends on its settings and language; only the game's own phrases are
matched, wherever they stand in an utterance.

Runs under a private D-Bus session and Xvfb (run-a11y-tests).

Usage: orca_test.py VESK [unittest options]
"""

import subprocess
import sys
import unittest

from vesk_testlib.game import Game
from vesk_testlib.oracle import HALVES, JOIN, RETIRE_CAPTION, TITLE, find, partner_of, say
from vesk_testlib.orca_session import Orca, missing
from vesk_testlib.player import next_picks

VESK = None

# What the comment line says after each number of turns: (fewer than, text).
PACE = [(5, "がんばってー。"), (7, "パーフェクトペース！？"), (10, "てゆーかそろそろおわれば？"),
        (12, "才能ないねぇ"), (None, "リタイヤボタン押そっか。")]
COMPLETED = "おつかれさま"
RETIRED = "だめねぇ..."


def pace(turns):
    return next(text for below, text in PACE if below is None or turns < below)


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def focus_of(utterance):
    """The number of the card whose name Orca reads as it takes the focus, or None."""
    for phrase in ("card_face_down", "card_face_up"):
        fields = find(phrase, utterance)
        if fields is not None and utterance.find(say("card_removed", n=fields["n"])) < 0:
            return int(fields["n"])
    return None


class BlindPlayer:
    """Plays by keys and by ear, with the perfect memory of the player every test of the real
    program shares (vesk_testlib.player)."""

    def __init__(self, test, orca, game):
        self.test, self.orca, self.game = test, orca, game
        self.focus = 0  # the card with the focus, by number; 0: the retire button
        self.heard_at = 0  # the utterances before this one are accounted for
        self.seen = {}  # card number -> the two characters its face showed
        self.on_board = set(range(1, 11))
        self.turns = 0

    def key(self, key):
        xdotool("key", key)

    def hear(self, what, condition, timeout=10.0):
        """Waits for an utterance, from the first not yet accounted for, that meets `condition`;
        the utterances up to it are then accounted for."""
        i = self.orca.hear(what, condition, self.heard_at, timeout)
        self.heard_at = i + 1
        return self.orca.said[i]

    def move_to(self, number):
        """Tab from the button, then Right round the ring, until Orca reads card `number` as it
        takes the focus."""
        if self.focus == 0:
            self.key("Tab")
            self.focus = focus_of(self.hear("a card taking the focus",
                                            lambda u: focus_of(u) is not None))
        for _ in range(10):
            if self.focus == number:
                return
            self.key("Right")
            self.focus = focus_of(self.hear("the next card taking the focus",
                                            lambda u: focus_of(u) is not None))
        self.test.assertEqual(self.focus, number)

    def turn_up(self, number):
        """Space on card `number`: the announcement that follows, and the face it tells."""
        self.move_to(number)
        self.key("space")
        said = self.hear(f"card {number} turning up",
                         lambda u: (find("turned_up", u) or {}).get("n") == str(number))
        self.seen[number] = find("turned_up", said)["half"]
        return said

    def picks(self, open_card):
        seen = {n - 1: HALVES.index(half) for n, half in self.seen.items()}
        first, second = next_picks(seen, [n - 1 for n in sorted(self.on_board)],
                                   open_card - 1 if open_card else None)
        return first + 1, (second + 1 if second is not None else None)

    def play_turn(self):
        """One turn, checked as it is heard: the faces, the outcome, the count and the comment,
        all in the announcement of the second pick, and for a pair its removal, said before the
        focus leaves the removed card."""
        first, second = self.picks(0)
        self.turn_up(first)
        if second is None:
            second, _ = self.picks(first)
        said = self.turn_up(second)
        self.turns += 1
        a, b = self.seen[first], self.seen[second]
        found = HALVES.index(b) == partner_of(HALVES.index(a))
        if found:
            upper, lower = (a, b) if HALVES.index(a) >= 5 else (b, a)
            outcome = say("pair_found", word=upper + lower)
        else:
            outcome = say("missed", first=a, second=b)
        self.test.assertIn(
            JOIN.join([say("turned_up", n=second, half=b), outcome,
                       say("counter", caption=self.turns), pace(self.turns)]), said)
        if found:
            self.on_board -= {first, second}
            if self.on_board:
                self.hear_removal(first, second)
        return found

    def hear_removal(self, first, second):
        removal = self.hear(
            f"the pair on cards {first} and {second} leaving",
            lambda u: (find("pair_removed", u) or {}).get("a") in (str(first), str(second)))
        fields = find("pair_removed", removal)
        self.test.assertEqual({fields["a"], fields["b"]}, {str(first), str(second)}, removal)
        # What the turn said already is not said again.
        self.test.assertIsNone(find("counter", removal), removal)
        self.test.assertIsNone(find("pair_found", removal), removal)
        # The focus was on the second card: it goes on to the next card, after the removal.
        self.focus = focus_of(self.hear("the focus moving on from the removed card",
                                        lambda u: focus_of(u) is not None))
        self.test.assertIn(self.focus, self.on_board)


class HeardGameTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.orca = Orca()

    @classmethod
    def tearDownClass(cls):
        cls.orca.close()

    def start(self):
        game = Game(VESK, environment=self.orca.environment)
        self.addCleanup(game.close)
        start = len(self.orca.said)
        window = game.x_window(TITLE)
        xdotool("windowfocus", "--sync", window)
        # The retire button has the focus as the window comes up.
        self.orca.hear("the retire button", lambda u: RETIRE_CAPTION in u, start, 20)
        self.orca.settle()
        return game

    def test_whole_game_by_keys_is_heard(self):
        game = self.start()
        player = BlindPlayer(self, self.orca, game)
        player.heard_at = len(self.orca.said)
        player.move_to(1)
        self.assertEqual(player.focus, 1)
        while len(player.on_board) > 2:
            player.play_turn()
        # The last pair: its box is read out, and Return on it ends the program.
        self.assertTrue(player.play_turn())
        player.hear("the completion box", lambda u: COMPLETED in u)
        player.key("Return")
        self.assertEqual(game.wait(10), 0)
        self.assertGreaterEqual(player.turns, 5)
        self.assertEqual(len(player.seen), 10)

    def test_retire_box_is_heard(self):
        game = self.start()
        at = len(self.orca.said)
        xdotool("key", "space")
        self.orca.hear("the retire box", lambda u: RETIRED in u, at)
        xdotool("key", "Return")
        self.assertEqual(game.wait(10), 0)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    VESK = sys.argv[1]
    lacking = missing()
    if lacking:
        sys.exit("orca_test.py: missing " + lacking)
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]], verbosity=2)
