#!/usr/bin/env python3
"""Makes the page's pictures from the game's: the card back's drawings as lossless WebP (the same
pixels at a fraction of the bytes), and the icons as PNG of at most 256 colours, which keeps them
all a browser and a home screen read at a quarter of the bytes.

    make_pictures.py PICTURES_DIR ICONS_DIR BACK [BACK...] --icons ICON [ICON...]

Each BACK (back.bmp, back@2x.bmp, back@3x.png) becomes PICTURES_DIR/NAME.webp, each ICON
ICONS_DIR/NAME.png.
"""
import os
import sys

from PIL import Image


def stem(path):
    return os.path.splitext(os.path.basename(path))[0]


def main(pictures_dir, icons_dir, backs, icons):
    for source in backs:
        with Image.open(source) as image:
            image.convert("RGB").save(os.path.join(pictures_dir, stem(source) + ".webp"), "WEBP",
                                      lossless=True, quality=100, method=6, exact=True)
    for source in icons:
        with Image.open(source) as image:
            # Octree keeps the alpha of the tile's rounded corners, which the median cut drops.
            image.quantize(256, method=Image.Quantize.FASTOCTREE).save(
                os.path.join(icons_dir, stem(source) + ".png"), "PNG", optimize=True)


if __name__ == "__main__":
    args = sys.argv[1:]
    if len(args) < 5 or "--icons" not in args[3:]:
        sys.exit(__doc__)
    split = args.index("--icons")
    main(args[0], args[1], args[2:split], args[split + 1:])
