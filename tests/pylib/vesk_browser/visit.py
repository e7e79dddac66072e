"""A first visit to the page, as a new player's browser makes it: a profile of its own, the page
opened on a screen of the given shape, until the page is ready and its service worker has stored
everything the page handed it. What the server sent meanwhile is the visit's weight.

Shared by the tests, which hold the weight to its limits, and the benchmark, which reports it.
"""
import os

from . import PIXEL_RATIO, start

# Every picture the page shows, and every icon it names, stored by its service worker.
STORED = """(() => {
  const wanted = [...new Set([...document.images].map((i) => i.currentSrc || i.src)
      .concat([...document.querySelectorAll('link[rel=icon]')].map((l) => l.href)))];
  return caches.keys().then((names) => Promise.all(names.map((n) =>
      caches.open(n).then((c) => c.keys())))).then((lists) => {
        const kept = new Set(lists.flat().map((r) => r.url));
        return wanted.every((u) => kept.has(u));
      });
})()"""


def first_visit(site, url, width, height, scale=1, mobile=False, playable=True, engine="chromium"):
    """Returns the bytes the server sent and the paths it was asked for, in the order asked, on a
    browser of `engine` (at pixel ratio 1 where its driver has no other)."""
    site.sent, site.requests = 0, []
    with start(engine) as browser:
        browser.screen(width, height, scale=scale if browser.can(PIXEL_RATIO) else 1,
                       mobile=mobile)
        browser.open(url, ready=playable)
        if playable:
            browser.wait_for("navigator.serviceWorker.controller !== null", timeout=20)
            browser.wait_for(STORED, timeout=20)
        else:
            browser.wait_for("document.readyState === 'complete' && "
                             "[...document.images].every((i) => i.complete)")
    return site.sent, list(site.requests)


def by_kind(folder, requests):
    """KiB by kind of file (its extension), from the sizes of the files asked for."""
    kinds = {}
    for path in requests:
        name = path.lstrip("/").split("?")[0] or "index.html"
        file = os.path.join(folder, name)
        kind = os.path.splitext(name)[1].lstrip(".") or "folder"
        kinds[kind] = kinds.get(kind, 0) + (os.path.getsize(file) if os.path.isfile(file) else 0)
    return {kind: size / 1024 for kind, size in sorted(kinds.items())}
