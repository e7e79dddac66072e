#!/usr/bin/env python3
"""Reads back what Explorer would show of the Windows program: the version record and the icon.
RESOURCES is either the resource script (app/vesk.rc, as CMake writes it), compiled here with the
MinGW resource compiler, or the built program itself (vesk.exe), whose resource section is read
here; the program must then also be a windowed one, opening no console.

    winres_test.py WINDRES RESOURCES ICO_FILE PROJECT_VERSION SCRATCH_DIR
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

from vesk_testlib.pe_resources import (LANG_JAPANESE_UNICODE, RT_GROUP_ICON, RT_ICON,
                                       RT_VERSION, VS_FFI_SIGNATURE, VersionNode,
                                       read_pe_resources, read_res)

ARGS = {}


def display_version(version):
    """1.0.0.0 reads 1.00: the major, a point and the minor in two digits."""
    major, minor = version.split(".")[:2]
    return f"{int(major)}.{int(minor):02d}"


class WindowsResourcesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if shutil.which(ARGS["windres"]) is None:
            raise RuntimeError(f"{ARGS['windres']} is missing; tools/setup test installs it")
        os.makedirs(ARGS["scratch"], exist_ok=True)
        with tempfile.TemporaryDirectory(dir=ARGS["scratch"]) as scratch:
            res_file = os.path.join(scratch, "vesk.res")
            if ARGS["rc"].endswith(".exe"):
                with open(ARGS["rc"], "rb") as f:
                    cls.resources = read_pe_resources(f.read())
            else:
                # Only the host preprocessor is needed: the script includes no Windows headers.
                subprocess.run([ARGS["windres"], "--preprocessor=cpp",
                                "--preprocessor-arg=-DRC_INVOKED", "-O", "res",
                                "-i", ARGS["rc"], "-o", res_file], check=True)
                with open(res_file, "rb") as f:
                    cls.resources = read_res(f.read())
        with open(ARGS["ico"], "rb") as f:
            cls.ico = f.read()

    def of_type(self, rtype):
        return [r for r in self.resources if r[0] == rtype]

    def version_info(self):
        versions = self.of_type(RT_VERSION)
        self.assertEqual(len(versions), 1, "one version record")
        _, name, language, data = versions[0]
        self.assertEqual(name, 1)
        self.assertEqual(language, LANG_JAPANESE_UNICODE[0])
        root = VersionNode(data, 0)
        self.assertEqual(root.key, "VS_VERSION_INFO")
        return root

    def test_fixed_file_info_holds_the_project_version(self):
        fixed = self.version_info().value
        self.assertEqual(len(fixed), 52)
        (signature, _struc_version, file_ms, file_ls, product_ms, product_ls, flags_mask,
         flags, file_os, file_type, _subtype) = struct.unpack_from("<11I", fixed)
        self.assertEqual(signature, VS_FFI_SIGNATURE)
        parts = [int(p) for p in ARGS["version"].split(".")]
        parts += [0] * (4 - len(parts))
        self.assertEqual((file_ms >> 16, file_ms & 0xFFFF, file_ls >> 16, file_ls & 0xFFFF),
                         tuple(parts))
        self.assertEqual((product_ms, product_ls), (file_ms, file_ls))
        self.assertEqual(flags & ~flags_mask, 0)
        self.assertEqual(flags, 0, "a release build is neither debug, pre-release nor patched")
        self.assertEqual(file_os, 0x40004, "VOS_NT_WINDOWS32")
        self.assertEqual(file_type, 1, "VFT_APP")

    def test_strings_are_found_through_the_translation(self):
        root = self.version_info()
        translation = root.child("VarFileInfo").child("Translation").value
        language, codepage = struct.unpack("<HH", translation)
        self.assertEqual((language, codepage), LANG_JAPANESE_UNICODE)
        # Windows looks the strings up under the translation's language and code page.
        table = root.child("StringFileInfo").child(f"{language:04X}{codepage:04X}")
        strings = {node.key: node.value for node in table.children}
        display = display_version(ARGS["version"])
        expected = {
            "FileVersion": display,
            "ProductVersion": display,
            "ProductName": "Vesk",
            "InternalName": "Vesk",
            "OriginalFilename": "vesk.exe",
        }
        for key, value in expected.items():
            with self.subTest(key=key):
                self.assertEqual(strings.get(key), value)
        self.assertIn("Vesk", strings.get("FileDescription", ""))

    def test_program_is_windowed(self):
        if not ARGS["rc"].endswith(".exe"):
            self.skipTest("only the program itself has a subsystem")
        with open(ARGS["rc"], "rb") as f:
            image = f.read()
        pe = struct.unpack_from("<I", image, 0x3C)[0]
        self.assertEqual(image[pe:pe + 4], b"PE\0\0")
        optional = pe + 24
        self.assertEqual(struct.unpack_from("<H", image, optional)[0], 0x20B, "a 64-bit program")
        subsystem = struct.unpack_from("<H", image, optional + 68)[0]
        self.assertEqual(subsystem, 2, "IMAGE_SUBSYSTEM_WINDOWS_GUI: no console opens")

    def test_icon_group_holds_the_icon_file_unchanged(self):
        groups = self.of_type(RT_GROUP_ICON)
        self.assertEqual(len(groups), 1, "one icon group")
        group = groups[0][3]
        reserved, kind, count = struct.unpack_from("<HHH", group)
        ico_reserved, ico_kind, ico_count = struct.unpack_from("<HHH", self.ico)
        self.assertEqual((reserved, kind, count), (ico_reserved, ico_kind, ico_count))
        self.assertGreater(count, 0)
        icons = {name: data for rtype, name, _, data in self.of_type(RT_ICON)}
        for index in range(count):
            with self.subTest(image=index):
                # GRPICONDIRENTRY: the first twelve bytes of the file's entry, then the id.
                entry = group[6 + 14 * index:6 + 14 * (index + 1)]
                ico_entry = self.ico[6 + 16 * index:6 + 16 * (index + 1)]
                self.assertEqual(entry[:12], ico_entry[:12])
                icon_id = struct.unpack_from("<H", entry, 12)[0]
                size, offset = struct.unpack_from("<II", ico_entry, 8)
                self.assertIn(icon_id, icons)
                self.assertEqual(icons[icon_id], self.ico[offset:offset + size])


if __name__ == "__main__":
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    ARGS.update(zip(["windres", "rc", "ico", "version", "scratch"], sys.argv[1:]))
    unittest.main(argv=sys.argv[:1], verbosity=2)
