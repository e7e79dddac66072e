"""W3C WebDriver input sources, as both WebDriver BiDi's input.performActions and classic
WebDriver's Perform Actions take them."""

# The code points WebDriver gives keys that type no character.
KEYS = {"Tab": "\ue004", "Enter": "\ue007", "Escape": "\ue00c", " ": " ",
        "ArrowLeft": "\ue012", "ArrowUp": "\ue013", "ArrowRight": "\ue014", "ArrowDown": "\ue015"}
SHIFT = "\ue008"


def _at(x, y):
    return {"type": "pointerMove", "x": round(x), "y": round(y), "duration": 0,
            "origin": "viewport"}


def clicks(x, y, count=1):
    presses = []
    for _ in range(count):
        presses += [{"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]
    return [{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
             "actions": [_at(x, y), *presses]}]


def touches(points, count=1):
    """A finger put down on the first point and moved through the rest, `count` times."""
    strokes = []
    for _ in range(count):
        strokes += [_at(*points[0]), {"type": "pointerDown", "button": 0},
                    *(_at(*p) for p in points[1:]), {"type": "pointerUp", "button": 0}]
    return [{"type": "pointer", "id": "finger", "parameters": {"pointerType": "touch"},
             "actions": strokes}]


def keys(key, shift=False, repeats=0):
    """A key-down while the key is already down is a repeat (WebDriver sets `repeat` on it)."""
    value = KEYS[key]
    downs = [{"type": "keyDown", "value": value}] * (1 + repeats)
    strokes = downs + [{"type": "keyUp", "value": value}]
    if shift:
        strokes = [{"type": "keyDown", "value": SHIFT}, *strokes, {"type": "keyUp", "value": SHIFT}]
    return [{"type": "key", "id": "keyboard", "actions": strokes}]


class Input:
    """Mouse, touch and keys for a driver that takes W3C input sources: it provides
    `_perform(sources)`."""

    def click(self, x, y, count=1):
        self._perform(clicks(x, y, count))

    def tap(self, x, y, count=1):
        self._perform(touches([(x, y)], count))

    def touch_drag(self, points):
        self._perform(touches(points))

    def key(self, key, shift=False, repeats=0):
        self._perform(keys(key, shift, repeats))
