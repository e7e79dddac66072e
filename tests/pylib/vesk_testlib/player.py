"""The player with a perfect memory that every test of the real program plays by
(tests/player/player.h), for the Python tests: its next picks, asked of vesk_next_picks, whose
command ctest gives in VESK_NEXT_PICKS (under node in the web build)."""

import os
import shlex
import subprocess
import sys

from vesk_testlib.oracle import CARDS


def _command():
    command = os.environ.get("VESK_NEXT_PICKS")
    if not command:
        sys.exit("VESK_NEXT_PICKS is not set: the command of vesk_next_picks (ctest sets it)")
    return shlex.split(command)


def next_picks(seen, available, open_place=None):
    """The next (first, second) places to pick, 0 to 9; second None: pick the first and look
    before choosing. `seen` maps each place seen to the face value seen there, `available` is the
    places that can be picked now, `open_place` the face-up place of an open turn."""
    memory = [str(seen.get(place, -1)) for place in range(len(CARDS))]
    mask = sum(1 << place for place in available)
    out = subprocess.run([*_command(), str(-1 if open_place is None else open_place), str(mask),
                          *memory], check=True, capture_output=True, text=True).stdout.split()
    first, second = int(out[0]), int(out[1])
    assert first >= 0, "the player found nothing to pick"
    return first, (second if second >= 0 else None)
