"""What the game window must show, as the C++ tests have it in tests/oracle/oracle.h: read from the
JSON form the build writes (oracle.json in the build folder), whose path ctest gives in
VESK_ORACLE. Rectangles are (x, y, w, h), colours (r, g, b), delays in milliseconds."""

import json
import os
import re
import sys


def _load():
    path = os.environ.get("VESK_ORACLE")
    if not path:
        sys.exit("VESK_ORACLE is not set: the path of oracle.json in the build folder (ctest sets it)")
    with open(path, encoding="utf-8") as f:
        return json.load(f)


_FACTS = _load()


def _rect(value):
    return tuple(value)


TITLE = _FACTS["title"]
CLIENT_W, CLIENT_H = _FACTS["client"]
CARDS = [_rect(r) for r in _FACTS["cards"]]
REVEAL_UP = _rect(_FACTS["reveal_up"])
REVEAL_DOWN = _rect(_FACTS["reveal_down"])
# Both halves of the reveal together: where a found pair's word covers the board.
REVEAL = _rect(_FACTS["reveal"])
RETIRE = _rect(_FACTS["retire"])
RETIRE_CAPTION = _FACTS["retire_caption"]
PINK = tuple(_FACTS["pink"])
YELLOW = tuple(_FACTS["yellow"])
LABELS = _FACTS["labels"]
INSTRUCTION = LABELS["Label2"]["caption"]
# The families the labels' text is set in, the game's gothic first.
GOTHICS = list(_FACTS["gothics"])
FLIP_BACK_MS = _FACTS["flip_back_ms"]
REMOVAL_MS = _FACTS["removal_ms"]
# RING[n] is the board position of the card at place n, the card a screen reader calls
# "カード(n + 1)": clockwise from the top-left card.
RING = list(_FACTS["ring"])
# Word w's first two characters are on the face of value w + 5, its last two on value w.
WORDS = list(_FACTS["words"])
ICON_SIZES = list(_FACTS["icon_sizes"])


# HALVES[v] is the two characters face value v shows: its word's first two for 5-9, its last two
# for 0-4.
HALVES = list(_FACTS["halves"])
# The face value each two characters are shown by.
FACE_VALUE = {shown: value for value, shown in enumerate(HALVES)}
# What a screen reader is told, as patterns with named fields ({n} a card's number round the ring,
# {half} what a face shows, {word}, {turns}, {caption}...), by name: card_face_down, card_face_up,
# card_removed, stored_face, back, reveal, reveal_face, counter, comment, turned_up, missed,
# pair_found, pair_removed.
PHRASES = dict(_FACTS["phrases"])
# What joins the phrases of one event into one announcement.
JOIN = _FACTS["join"]


def partner_of(value):
    """The other half of face value `value`'s word."""
    return value - 5 if value >= 5 else value + 5


def half(value):
    """The two characters face value `value` shows."""
    return HALVES[value]


def say(phrase, **fields):
    """The phrase named `phrase` with its fields filled in."""
    return PHRASES[phrase].format(**fields)


def _pattern(phrase):
    """A regular expression for the phrase named `phrase`, each field a named group that stops at
    the quotes, commas and spaces that set the fields apart."""
    parts = re.split(r"\{(\w+)\}", PHRASES[phrase])
    return "".join(re.escape(part) if i % 2 == 0 else f"(?P<{part}>[^「」、 ]*)"
                   for i, part in enumerate(parts))


def read(phrase, text):
    """The fields of `text` if it is the phrase named `phrase` (a dict, empty for a phrase
    without fields), else None."""
    found = re.fullmatch(_pattern(phrase), text or "")
    return found.groupdict() if found else None


def find(phrase, text):
    """The fields of the first place in `text` that says the phrase named `phrase`, or None."""
    found = re.search(_pattern(phrase), text or "")
    return found.groupdict() if found else None


def word_of(value):
    """The index in WORDS of the word face value `value` carries half of."""
    return value % 5
