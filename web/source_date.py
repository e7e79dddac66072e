"""The time a build of the page stamps on what it writes, so that two builds of one source give
the same bytes: SOURCE_DATE_EPOCH where the builder sets it, else the time of the source's last
commit, else (a source outside git, such as an unpacked release) midnight UTC of the release's
date."""
import calendar
import os
import subprocess
import sys
import time


def epoch(source_dir, release_date):
    """Seconds since 1970 UTC. `release_date` is YYYY-MM-DD."""
    given = os.environ.get("SOURCE_DATE_EPOCH", "")
    if given:
        if not given.isdigit():
            raise SystemExit(f"SOURCE_DATE_EPOCH is not a number of seconds: {given!r}")
        return int(given)
    try:
        committed = subprocess.run(["git", "-C", source_dir, "log", "-1", "--format=%ct"],
                                   capture_output=True, text=True, check=True).stdout.strip()
        if committed.isdigit():
            return int(committed)
    except (OSError, subprocess.CalledProcessError):
        pass
    return calendar.timegm(time.strptime(release_date, "%Y-%m-%d"))


if __name__ == "__main__":
    # source_date.py FILE SOURCE_DIR RELEASE_DATE: writes the time to FILE, leaving it untouched
    # (its date too) when it holds that time already, so that what is stamped with it is made
    # again after a commit, and only then.
    path, source_dir, release_date = sys.argv[1:]
    text = f"{epoch(source_dir, release_date)}\n"
    try:
        with open(path, encoding="ascii") as f:
            if f.read() == text:
                sys.exit(0)
    except OSError:
        pass
    with open(path, "w", encoding="ascii") as f:
        f.write(text)
