#!/usr/bin/env python3
"""Turns the card back's bitmaps into lossless WebP for the page: the same pixels at a fraction of
the bytes.

    make_pictures.py BACK_BMP BACK2X_BMP OUT_DIR
"""
import os
import sys

from PIL import Image


def main(back, back2x, out_dir):
    for source, name in ((back, "back.webp"), (back2x, "back@2x.webp")):
        with Image.open(source) as image:
            image.convert("RGB").save(os.path.join(out_dir, name), "WEBP", lossless=True,
                                      quality=100, method=6, exact=True)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
