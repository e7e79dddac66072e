#!/usr/bin/python3
"""The real program as a blind or keyboard-only player meets it.

Runs under a private D-Bus session and Xvfb (see run-a11y-tests). The game is read through the
real accessibility bus (AT-SPI, pyatspi): the cards' names, the labels' text, the message box.
It is played either by the cards' accessible press actions alone, or by real X key events sent
through XTest (xdotool) alone; the mouse test clicks through XTest as well.

Usage: a11y_test.py VESK [unittest options]
"""

import subprocess
import sys
import time
import unittest

import pyatspi
from gi.repository import GLib
from vesk_testlib.game import Game
from vesk_testlib.oracle import (CARDS, FACE_VALUE, HALVES, JOIN, REMOVAL_MS, RETIRE_CAPTION,
                                 RING, TITLE, find, half, partner_of, read, say)
from vesk_testlib.player import next_picks

VESK = None

# The two characters of the partner of each face.
PARTNER = {shown: half(partner_of(value)) for value, shown in enumerate(HALVES)}

# How a card lies, by the phrase its accessible name says.
CARD_STATES = {"card_face_down": "back", "card_face_up": "face", "card_removed": "removed"}


def card_name(name):
    """(number, 'back' | 'face' | 'removed', the two characters shown or None) of a card's
    accessible name, or None for any other name."""
    for phrase, state in CARD_STATES.items():
        fields = read(phrase, name)
        if fields is not None:
            return int(fields["n"]), state, fields.get("half")
    return None


def pump():
    """Delivers the accessibility events that have arrived to their listeners."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(what, condition, timeout=10.0):
    """Polls `condition` until it returns something true; fails the test after `timeout`."""
    end = time.monotonic() + timeout
    while True:
        pump()
        result = condition()
        if result:
            return result
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.02)


def fresh(acc):
    """The accessible with nothing cached: names and states are read from the program."""
    acc.clearCache()
    return acc


def states(acc):
    return fresh(acc).getState()


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


class Vesk:
    """One run of the program, seen through the accessibility bus."""

    def __init__(self):
        # What a screen reader is told: each notification as it appears, with its text.
        self.heard = []
        self._listener = self._on_showing
        pyatspi.Registry.registerEventListener(self._listener, "object:state-changed:showing")
        self.program = Game(VESK, extra={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        self.app = wait_for("the program on the accessibility bus", self._find_app, 20)
        self.frame = wait_for("the window " + TITLE, lambda: self._child(self.app, TITLE))
        self.cards = {}
        for child in self.frame:
            card = card_name(child.name)
            if card:
                self.cards[card[0]] = child
        self.retire = self._child(self.frame, RETIRE_CAPTION)

    def _find_app(self):
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.get_process_id() == self.program.pid:
                    return app
            except Exception:  # an application that went away meanwhile
                continue
        return None

    @staticmethod
    def _child(parent, name):
        for child in fresh(parent):
            if child is not None and child.name == name:
                return child
        return None

    def _on_showing(self, event):
        if event.detail1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
            self.heard.append(event.source.name)

    def close(self):
        pyatspi.Registry.deregisterEventListener(self._listener, "object:state-changed:showing")
        self.program.close()

    def label(self, phrase):
        """The text of the label whose name is the phrase `phrase` (counter, comment), read
        through its Text."""
        for child in fresh(self.frame):
            if read(phrase, child.name) is not None:
                text = child.queryText()
                return text.getText(0, text.characterCount)
        raise AssertionError("no label " + phrase)

    def card(self, number):
        """('back' | 'face' | 'removed', the two characters shown or None)."""
        card = card_name(fresh(self.cards[number]).name)
        assert card, self.cards[number].name
        return card[1], card[2]

    def remaining(self):
        return [n for n in sorted(self.cards) if self.card(n)[0] != "removed"]

    def focused(self):
        """The card number with the keyboard focus, 0 for the retire button, None otherwise."""
        if states(self.retire).contains(pyatspi.STATE_FOCUSED):
            return 0
        for number, card in self.cards.items():
            if states(card).contains(pyatspi.STATE_FOCUSED):
                return number
        return None

    def message_box(self):
        """(texts, box, OK button) of the message box, once the program shows one."""
        for window in fresh(self.app):
            if window is None or window.getRole() not in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG):
                continue
            texts, buttons = [], []

            def collect(acc):
                for child in fresh(acc):
                    if child.getRole() == pyatspi.ROLE_PUSH_BUTTON:
                        buttons.append(child)
                    elif child.name:
                        texts.append(child.name)
                    collect(child)

            collect(window)
            if buttons:
                return texts, window, buttons[0]
        return None

    def exit_status(self, timeout=10):
        return self.program.wait(timeout)

    def focus_window(self):
        """Gives its X window the keyboard, as a window manager does with a new window."""
        xdotool("windowfocus", "--sync", self.program.x_window(TITLE))


class Player:
    """Plays a whole game by the player with a perfect memory that every test of the real program
    shares (vesk_testlib.player), learning each face as it is turned up.

    `pick(number)` is how a card is picked (an accessible action, or keys); the player knows
    the board only from the cards' accessible names."""

    def __init__(self, game, pick):
        self.game, self.pick, self.seen = game, pick, {}
        self.turns = 0

    def turn_up(self, number):
        self.pick(number)
        _, word = wait_for(
            "card %d to turn up" % number, lambda: self._face(number), 5)
        self.seen[number] = word
        return word

    def _face(self, number):
        state = self.game.card(number)
        return state if state[0] == "face" else None

    def next_picks(self, open_card):
        """The shared player's (first, second) card numbers; second None: look first. The
        player's places are the card numbers less one."""
        seen = {n - 1: FACE_VALUE[word] for n, word in self.seen.items()}
        first, second = next_picks(seen, [n - 1 for n in self.game.remaining()],
                                   open_card - 1 if open_card else None)
        return first + 1, (second + 1 if second is not None else None)

    def play_turn(self):
        first, second = self.next_picks(0)
        word = self.turn_up(first)
        if second is None:
            second, _ = self.next_picks(first)
        second_word = self.turn_up(second)
        self.turns += 1
        # The turn is scored at once: the counter shows it and the comment follows.
        wait_for("the counter to count the turn",
                 lambda: self.game.label("counter") == str(self.turns))
        assert self.game.label("comment"), "no comment after a turn"
        return PARTNER[word] == second_word, (first, second)

    def play(self, on_last_pair):
        """Plays until one pair is left, waiting out every delay, then hands over."""
        while len(self.game.remaining()) > 2:
            found, (a, b) = self.play_turn()
            expected = "removed" if found else "back"
            wait_for("the turn to be settled", lambda: self.game.card(a)[0] == expected
                     and self.game.card(b)[0] == expected, 5)
        return on_last_pair()


class AccessibleGameTest(unittest.TestCase):
    def check_announcements(self, game, player):
        """Every pick was announced with its face, every turn with its count, every pair but
        the last with its removal; nothing came after the last pick."""
        wait_for("the announcements", lambda: len(game.heard) >= 2 * player.turns)
        heard = "\n".join(game.heard)
        for number, word in player.seen.items():
            self.assertIn(say("turned_up", n=number, half=word), heard)
        for turn in range(1, player.turns + 1):
            self.assertIn(say("counter", caption=turn), heard)
        removals = [line for line in game.heard if find("pair_removed", line)]
        self.assertEqual(len(removals), 4, heard)
        # The last pick's face and its pair, with nothing before them.
        self.assertIsNotNone(read("turned_up", game.heard[-1].split(JOIN)[0]), heard)
        self.assertIsNotNone(find("pair_found", game.heard[-1]), heard)

    def setUp(self):
        self.game = Vesk()
        self.addCleanup(self.game.close)

    def test_whole_game_by_accessible_actions_ends_with_the_completion_box(self):
        game = self.game
        self.assertEqual(game.frame.getRole(), pyatspi.ROLE_FRAME)
        self.assertEqual(len(game.cards), 10)
        for card in game.cards.values():
            self.assertEqual(card.getRole(), pyatspi.ROLE_PUSH_BUTTON)
            action = card.queryAction()
            self.assertEqual(action.getName(0), "Press")
            self.assertTrue(states(card).contains(pyatspi.STATE_SHOWING))
        # The picture store and the spare back lie below the window: not visible, not showing.
        store = [c for c in game.frame
                 if read("stored_face", c.name) is not None or c.name == say("back")]
        self.assertEqual(len(store), 11)
        for element in store:
            self.assertFalse(states(element).contains(pyatspi.STATE_VISIBLE), element.name)
            self.assertFalse(states(element).contains(pyatspi.STATE_SHOWING), element.name)

        def press(number):
            self.assertTrue(game.cards[number].queryAction().doAction(0))

        player = Player(game, press)

        def last_pair():
            a, b = game.remaining()
            player.turn_up(a)
            player.turn_up(b)
            return wait_for("the completion box", game.message_box, 5)

        texts, box, ok = player.play(last_pair)
        self.assertIn("おつかれさま", texts)
        self.assertEqual(box.getRole(), pyatspi.ROLE_ALERT)
        self.check_announcements(game, player)
        # The box is the last thing: its button ends the program.
        self.assertTrue(ok.queryAction().doAction(0))
        self.assertEqual(game.exit_status(), 0)
        self.assertGreaterEqual(player.turns, 5)


    def test_a_removed_card_pressed_through_its_action_changes_nothing(self):
        """The press action still reaches a card that has left the board (a hidden widget keeps
        its accessible): neither the window nor the game lets it pick the card again."""
        game = self.game

        def press(number):
            game.cards[number].queryAction().doAction(0)

        player = Player(game, press)
        while True:
            found, (a, b) = player.play_turn()
            settled = "removed" if found else "back"
            wait_for("the turn to be settled", lambda: game.card(a)[0] == settled
                     and game.card(b)[0] == settled, 5)
            if found:
                break
        board = [game.card(n) for n in sorted(game.cards)]
        counter, heard = game.label("counter"), list(game.heard)
        for number in (a, b, a):
            press(number)
        # Longer than the removal's delay: a pair found again would have shown and left by now.
        time.sleep(1.5 * REMOVAL_MS / 1000)
        pump()
        self.assertEqual([game.card(n) for n in sorted(game.cards)], board)
        self.assertEqual(game.label("counter"), counter)
        self.assertEqual(game.heard, heard)
        self.assertEqual(game.remaining(), [n for n in sorted(game.cards) if n not in (a, b)])


class KeyboardGameTest(unittest.TestCase):
    """Real key events only; the board is read from the accessibility bus, as Orca would."""

    def setUp(self):
        self.game = Vesk()
        self.addCleanup(self.game.close)
        self.game.focus_window()
        wait_for("the button's focus", lambda: self.game.focused() == 0)

    def move_focus(self, number):
        """Tab from the button, then the arrows, until card `number` has the focus."""
        game = self.game
        if game.focused() == 0:
            xdotool("key", "Tab")
            wait_for("a card's focus", lambda: game.focused() not in (0, None))
        for _ in range(10):
            if game.focused() == number:
                return
            here = game.focused()
            xdotool("key", "Right")
            wait_for("the focus to move", lambda: game.focused() != here)
        self.assertEqual(game.focused(), number)

    def test_a_card_turns_by_keyboard_alone(self):
        game = self.game
        xdotool("key", "Tab", "Tab", "Tab")
        wait_for("the focus on card 3", lambda: game.focused() == 3)
        xdotool("key", "space")
        wait_for("card 3 face up", lambda: game.card(3)[0] == "face")
        self.assertEqual(game.focused(), 3)
        self.assertEqual(game.label("counter"), "")

    def test_whole_game_by_keyboard_alone(self):
        game = self.game
        keys = iter(["space", "Return"] * 20)

        def pick(number):
            self.move_focus(number)
            xdotool("key", next(keys))

        player = Player(game, pick)

        def last_pair():
            a, b = game.remaining()
            player.turn_up(a)
            player.turn_up(b)
            found = wait_for("the completion box", game.message_box, 5)
            # The box has the keyboard: Return on its OK button ends the program.
            xdotool("key", "Return")
            return found

        texts, _, _ = player.play(last_pair)
        self.assertIn("おつかれさま", texts)
        self.assertEqual(game.exit_status(), 0)
        AccessibleGameTest.check_announcements(self, game, player)


class MousePlayerTest(unittest.TestCase):
    """What a mouse player sees and does is as it was: none of the above shows."""

    def test_focus_stays_on_the_button_after_mouse_picks_and_space_retires(self):
        game = Vesk()
        self.addCleanup(game.close)
        window = game.program.x_window(TITLE)
        xdotool("windowfocus", "--sync", window)
        wait_for("the button's focus", lambda: game.focused() == 0)
        # Cards 1 and 2 (left, top of the ring), clicked at their middles through XTest.
        for number in (1, 2):
            x, y, w, h = CARDS[RING[number - 1]]
            xdotool("mousemove", "--window", window, str(x + w // 2), str(y + h // 2), "click", "1")
            wait_for("card %d face up" % number, lambda: game.card(number)[0] == "face")
        self.assertEqual(game.focused(), 0)
        # The turn settles: the miss turns back or the pair leaves.
        time.sleep(REMOVAL_MS / 1000 + 0.2)
        self.assertEqual(game.focused(), 0)
        xdotool("key", "space")
        texts, _, _ = wait_for("the retire box", game.message_box, 5)
        self.assertIn("だめねぇ...", texts)
        xdotool("key", "Return")
        self.assertEqual(game.exit_status(), 0)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    VESK = sys.argv[1]
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]], verbosity=2)
