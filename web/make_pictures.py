#!/usr/bin/env python3
"""Makes the page's pictures from the game's: the card back's drawings as lossless WebP (the same
pixels at a fraction of the bytes), and the icons as PNG of at most 256 colours, which keeps them
all a browser and a home screen read at a quarter of the bytes.

    make_pictures.py SITE_LIST ASSETS_DIR OUT_DIR STAMP DEPFILE

Every pictures/NAME.webp of the site's list (site.txt, from the page writer) is made from
ASSETS_DIR/NAME.bmp or NAME.png, every icons/NAME.png from ASSETS_DIR/NAME.png, into the same
path under OUT_DIR. STAMP is touched when all are made; DEPFILE names the drawings read.
"""
import os
import sys

from PIL import Image

import make_site


def drawing(assets, name, extensions):
    """The one drawing in `assets` named `name` with one of `extensions`."""
    found = [os.path.join(assets, name + ext) for ext in extensions
             if os.path.isfile(os.path.join(assets, name + ext))]
    if len(found) != 1:
        sys.exit(f"make_pictures.py: {len(found)} drawings {name}{'|'.join(extensions)} "
                 f"in {assets}, not one")
    return found[0]


def main(site_list, assets, out, stamp, depfile):
    read = []
    for path in make_site.read_list(site_list):
        folder, file = os.path.split(path)
        name, ext = os.path.splitext(file)
        if folder == "pictures" and ext == ".webp":
            source = drawing(assets, name, (".bmp", ".png"))
            with Image.open(source) as image:
                os.makedirs(os.path.join(out, folder), exist_ok=True)
                image.convert("RGB").save(os.path.join(out, path), "WEBP", lossless=True,
                                          quality=100, method=6, exact=True)
        elif folder == "icons" and ext == ".png":
            source = drawing(assets, name, (".png",))
            with Image.open(source) as image:
                os.makedirs(os.path.join(out, folder), exist_ok=True)
                # Octree keeps the alpha of the tile's rounded corners, which the median cut
                # drops.
                image.quantize(256, method=Image.Quantize.FASTOCTREE).save(
                    os.path.join(out, path), "PNG", optimize=True)
        else:
            continue
        read.append(source)
    with open(stamp, "w", encoding="utf-8") as f:
        f.write("\n".join(read) + "\n")
    make_site.write_depfile(depfile, stamp, [site_list, *read])


if __name__ == "__main__":
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    main(*sys.argv[1:])
