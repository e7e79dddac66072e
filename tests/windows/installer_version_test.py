#!/usr/bin/env python3
"""The installer's own version record, as Explorer shows it: the project's version, 1.0.0.0 for
both file and product, and the product named.

    installer_version_test.py SETUP_EXE PROJECT_VERSION NAME
"""
import struct
import sys
import unittest

from vesk_testlib.pe_resources import RT_VERSION, VersionNode, read_pe_resources

ARGS = {}


class InstallerVersionTest(unittest.TestCase):
    def test_version_record_holds_the_project_version(self):
        with open(ARGS["setup"], "rb") as f:
            resources = read_pe_resources(f.read())
        versions = [r for r in resources if r[0] == RT_VERSION]
        self.assertEqual(len(versions), 1, "one version record")
        root = VersionNode(versions[0][3], 0)
        fixed = root.value
        file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<4I", fixed, 8)
        parts = tuple(int(p) for p in ARGS["version"].split("."))
        self.assertEqual((file_ms >> 16, file_ms & 0xFFFF, file_ls >> 16, file_ls & 0xFFFF), parts)
        self.assertEqual((product_ms, product_ls), (file_ms, file_ls))
        tables = root.child("StringFileInfo").children
        self.assertTrue(tables, "no string table")
        for table in tables:
            strings = {node.key: node.value for node in table.children}
            with self.subTest(table=table.key):
                self.assertEqual(strings.get("ProductName"), ARGS["name"])
                self.assertEqual(strings.get("ProductVersion"), ARGS["version"])
                self.assertEqual(strings.get("FileVersion"), ARGS["version"])


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    ARGS.update(zip(["setup", "version", "name"], sys.argv[1:]))
    unittest.main(argv=sys.argv[:1], verbosity=2)
