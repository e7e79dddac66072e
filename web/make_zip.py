#!/usr/bin/env python3
"""Zips the site so that two builds of one source give the same bytes: entries in the order of
their paths, each stamped with the source's time (SOURCE_DATE_FILE, which source_date.py
writes) and the same permissions, no entries for folders and no fields of the builder's own
(owner, access times).

    make_zip.py SITE_DIR OUT_ZIP SOURCE_DATE_FILE
"""
import os
import sys
import time
import zipfile

import source_date


def main(site, out, source_date_file):
    # Zip's times are local and no earlier than 1980; the source's time is read as UTC.
    stamp = time.gmtime(max(source_date.read(source_date_file), 315532800))[:6]
    paths = sorted(os.path.relpath(os.path.join(folder, name), site)
                   for folder, _, names in os.walk(site) for name in names)
    with zipfile.ZipFile(out + ".part", "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for path in paths:
            entry = zipfile.ZipInfo(path.replace(os.sep, "/"), date_time=stamp)
            entry.external_attr = 0o100644 << 16  # a plain file, rw-r--r--
            entry.create_system = 3  # Unix, whatever the builder's system
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(os.path.join(site, path), "rb") as f:
                archive.writestr(entry, f.read(), compresslevel=9)
    os.replace(out + ".part", out)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
