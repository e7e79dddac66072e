"""The time a build of the page stamps on what it writes, so that two builds of one source give
the same bytes: the tree's own (source_date_epoch in tools/lib/source-tree.sh, which every build
of the tree takes its dates from), written to a file once per build for the scripts that stamp
with it."""
import os
import subprocess
import sys


def epoch(source_dir):
    """Seconds since 1970 UTC, as tools/lib/source-tree.sh works them out for `source_dir`."""
    script = os.path.join(source_dir, "tools", "lib", "source-tree.sh")
    done = subprocess.run(["bash", "-c", 'source "$1" && source_date_epoch "$2"', "source_date",
                           script, source_dir], capture_output=True, text=True)
    seconds = done.stdout.strip()
    if done.returncode != 0 or not seconds.isdigit():
        raise SystemExit(f"source_date.py: no source time for {source_dir}: {seconds!r} "
                         f"{done.stderr.strip()}")
    return int(seconds)


def read(path):
    """The time a run of this script wrote to `path`."""
    with open(path, encoding="ascii") as f:
        return int(f.read())


if __name__ == "__main__":
    # source_date.py FILE SOURCE_DIR: writes the time to FILE, leaving it untouched (its date too)
    # when it holds that time already, so that what is stamped with it is made again after a
    # commit, and only then.
    path, source_dir = sys.argv[1:]
    text = f"{epoch(source_dir)}\n"
    try:
        with open(path, encoding="ascii") as f:
            if f.read() == text:
                sys.exit(0)
    except OSError:
        pass
    with open(path, "w", encoding="ascii") as f:
        f.write(text)
