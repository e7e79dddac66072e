#!/usr/bin/python3
"""Two builds of one source give the same site and the same zip, byte for byte.

    reproducible_test.py CMAKE SOURCE_DIR WORK_DIR

Builds the page twice, from nothing, in two build folders of different names under WORK_DIR,
with the web preset, and compares every file of the two sites and the two zips. The second build
comes later than the first, so anything stamped with the time of the build, or with the path of
its folder, shows.
"""
import filecmp
import glob
import os
import shutil
import subprocess
import sys
import unittest

CMAKE, SOURCE, WORK = sys.argv[1:4]


def build(folder):
    shutil.rmtree(folder, ignore_errors=True)
    quiet = dict(check=True, stdout=subprocess.DEVNULL)
    subprocess.run([CMAKE, "--preset", "web", "-B", folder, "-DBUILD_TESTING=OFF"], cwd=SOURCE,
                   **quiet)
    subprocess.run([CMAKE, "--build", folder, "--parallel", "2", "--target", "vesk_web_site"],
                   **quiet)
    return os.path.join(folder, "site"), glob.glob(os.path.join(folder, "vesk-*-web.zip"))


def files(site):
    return sorted(os.path.relpath(os.path.join(d, n), site)
                  for d, _, names in os.walk(site) for n in names)


class Reproducible(unittest.TestCase):
    def test_two_builds_give_the_same_bytes(self):
        site_one, zips_one = build(os.path.join(WORK, "one"))
        site_two, zips_two = build(os.path.join(WORK, "the-second-build"))
        self.assertEqual(files(site_one), files(site_two))
        self.assertIn("index.html", files(site_one))
        differing = [f for f in files(site_one) if not filecmp.cmp(
            os.path.join(site_one, f), os.path.join(site_two, f), shallow=False)]
        self.assertEqual(differing, [])
        self.assertEqual([len(zips_one), len(zips_two)], [1, 1])
        self.assertTrue(filecmp.cmp(zips_one[0], zips_two[0], shallow=False),
                        f"{zips_one[0]} and {zips_two[0]} differ")
        shutil.rmtree(WORK)  # kept when the test fails, to look at


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], *sys.argv[4:]], verbosity=2)
