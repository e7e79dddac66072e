#!/usr/bin/env python3
"""Puts the site together from the list of its files that the page writer makes (site.txt, one
path a line), and zips it so that two builds of one source give the same bytes: entries in the
order of their paths, each stamped with the source's time (SOURCE_DATE_FILE, which
source_date.py writes) and the same permissions, no entries for folders and no fields of the
builder's own (owner, access times).

    make_site.py SITE_LIST SITE_DIR OUT_ZIP SOURCE_DATE_FILE DEPFILE FROM_DIR [FROM_DIR...]

Each file of the list is taken from the first FROM_DIR that has it at its path in the site, or
else from the first that has it by its name alone (the faces, drawn in assets/, are pictures/ in
the site). A file that none has stops the build. DEPFILE names every file taken, so that the
build puts the site together again when one of them changes.
"""
import os
import shutil
import sys
import time
import zipfile

import source_date


def depfile_path(path):
    return os.path.abspath(path).replace("\\", "\\\\").replace(" ", "\\ ")


def write_depfile(depfile, target, sources):
    with open(depfile, "w", encoding="utf-8") as f:
        f.write(depfile_path(target) + ":")
        for source in sources:
            f.write(" \\\n  " + depfile_path(source))
        f.write("\n")


def sources(paths, folders):
    """Where each path of the site comes from; exits naming the paths found nowhere."""
    found, missing = {}, []
    for path in paths:
        candidates = [os.path.join(folder, path) for folder in folders] + \
                     [os.path.join(folder, os.path.basename(path)) for folder in folders]
        source = next((c for c in candidates if os.path.isfile(c)), None)
        if source is None:
            missing.append(path)
        else:
            found[path] = source
    if missing:
        sys.exit(f"make_site.py: the site lists files that no folder has: {', '.join(missing)}")
    return found


def read_list(site_list):
    with open(site_list, encoding="utf-8") as f:
        paths = [line.strip() for line in f if line.strip()]
    bad = [p for p in paths if os.path.isabs(p) or ".." in p.split("/")]
    if bad or len(set(paths)) != len(paths):
        sys.exit(f"make_site.py: {site_list} has paths outside the site or twice: {bad or paths}")
    return paths


def zip_site(site, paths, out, source_date_file):
    # Zip's times are local and no earlier than 1980; the source's time is read as UTC.
    stamp = time.gmtime(max(source_date.read(source_date_file), 315532800))[:6]
    with zipfile.ZipFile(out + ".part", "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for path in sorted(paths):
            entry = zipfile.ZipInfo(path, date_time=stamp)
            entry.external_attr = 0o100644 << 16  # a plain file, rw-r--r--
            entry.create_system = 3  # Unix, whatever the builder's system
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(os.path.join(site, path), "rb") as f:
                archive.writestr(entry, f.read(), compresslevel=9)
    os.replace(out + ".part", out)


def main(site_list, site, out, source_date_file, depfile, folders):
    paths = read_list(site_list)
    found = sources(paths, folders)
    shutil.rmtree(site, ignore_errors=True)
    for path, source in found.items():
        os.makedirs(os.path.dirname(os.path.join(site, path)), exist_ok=True)
        shutil.copyfile(source, os.path.join(site, path))
    zip_site(site, paths, out, source_date_file)
    write_depfile(depfile, os.path.join(site, "index.html"), [site_list, *found.values()])


if __name__ == "__main__":
    if len(sys.argv) < 7:
        sys.exit(__doc__)
    main(*sys.argv[1:6], sys.argv[6:])
