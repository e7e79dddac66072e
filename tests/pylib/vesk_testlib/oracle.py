"""What the game window must show, as the C++ tests have it in tests/oracle/oracle.h: read from the
JSON form the build writes (oracle.json in the build folder), whose path ctest gives in
VESK_ORACLE. Rectangles are (x, y, w, h), colours (r, g, b), delays in milliseconds."""

import json
import os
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


def partner_of(value):
    """The other half of face value `value`'s word."""
    return value - 5 if value >= 5 else value + 5


def word_of(value):
    """The index in WORDS of the word face value `value` carries half of."""
    return value % 5
