#!/usr/bin/env python3
"""Makes the page's font: IPA P Gothic cut down to the characters the page shows, as WOFF2.

    make_font.py FONT TEXTS OUT_WOFF2 COPYRIGHT OUT_LICENCE FAMILY SITE_FILE SOURCE_DATE_FILE

The font is stamped as changed at the source's time (SOURCE_DATE_FILE, which source_date.py
writes), not at the time it is saved, so that two builds of one source give the same bytes.

The IPA Font License asks that a changed font, and a subset is one, carry a name without "IPA"
and come with the licence and word of where the original is: the font is named FAMILY, and
OUT_LICENCE holds that word and the licence, taken from the font package's copyright file.
SITE_FILE is where the site keeps the font, as the licence text names it.
"""
import sys

from fontTools import subset
from fontTools.misc.timeTools import epoch_diff
from fontTools.ttLib import TTFont

import source_date


def licence_text(copyright_path):
    """The IPA licence paragraph of a Debian copyright file, as plain text."""
    lines, inside = [], False
    with open(copyright_path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("License: IPA"):
                inside = True  # a Files stanza's field has no text below it; the licence has
                continue
            if inside and not line.startswith(" "):
                if lines:
                    break
                inside = False
            elif inside:
                body = line[1:].rstrip("\n")
                lines.append("" if body == "." else body)
    if not lines:
        sys.exit(f"make_font.py: no IPA licence in {copyright_path}")
    return "\n".join(lines) + "\n"


def main(font_path, texts_path, out_path, copyright_path, licence_path, family, site_file,
         source_date_file):
    with open(texts_path, encoding="utf-8") as f:
        text = f.read().replace("\n", "")
    options = subset.Options()
    options.flavor = "woff2"
    # The page sets its text across, never down: the vertical forms (the "vert" feature, the
    # vertical metrics) would be two fifths of the font and are never drawn.
    options.layout_features = ["ccmp"]
    options.drop_tables += ["vhea", "vmtx"]
    options.name_IDs = []  # the original's names go; the new ones are set below
    options.notdef_outline = True
    options.hinting = True
    font = TTFont(font_path, recalcTimestamp=False)
    original = font["name"].getDebugName(4) or font_path
    version = font["name"].getDebugName(5) or ""
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(font)
    names = font["name"]
    for name_id, value in {1: family, 2: "Regular", 3: f"{family} subset of {original} {version}",
                           4: family, 6: family.replace(" ", "-")}.items():
        names.setName(value, name_id, 3, 1, 0x409)
    font["head"].modified = source_date.read(source_date_file) - epoch_diff
    font.save(out_path)
    missing = [ch for ch in set(text) if ord(ch) not in font.getBestCmap()]
    if missing:
        sys.exit(f"make_font.py: {original} lacks {''.join(sorted(missing))}")
    with open(licence_path, "w", encoding="utf-8") as f:
        f.write(f"{family} ({site_file}) is a subset of {original} {version}, "
                "cut down to the characters this page shows and renamed, as the licence below "
                "asks of a derived program. The original font is IPAfont, from "
                "https://moji.or.jp/ipafont/ (Debian package fonts-ipafont-gothic). It stays "
                "under the IPA Font License v1.0:\n\n")
        f.write(licence_text(copyright_path))


if __name__ == "__main__":
    if len(sys.argv) != 9:
        sys.exit(__doc__)
    main(*sys.argv[1:])
