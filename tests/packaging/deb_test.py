#!/usr/bin/env python3
"""Builds the Debian package from the already built tree with cpack, into a scratch folder, and
checks what it would install: the program, the menu entry, the AppStream metainfo and the icons,
and the control fields. The desktop and AppStream validators judge the installed files.

    deb_test.py CPACK BUILD_DIR PROJECT_VERSION APP_ID SCRATCH_DIR
"""
import configparser
import os
import re
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

ARGS = {}
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)


def run(*command):
    if shutil.which(command[0]) is None:
        raise RuntimeError(f"{command[0]} is missing; tools/setup test installs it")
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        raise AssertionError(f"{' '.join(command)} exited with {done.returncode}:\n"
                             f"{done.stdout}{done.stderr}")
    return done.stdout


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise AssertionError(f"{path} is not a PNG file")
    return struct.unpack(">II", head[16:24])


def depends_names(field):
    """Package names in a Depends field, versions and alternatives aside."""
    names = set()
    for clause in field.split(","):
        for alternative in clause.split("|"):
            names.add(re.split(r"[\s(:]", alternative.strip(), maxsplit=1)[0])
    return names


class DebPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        os.makedirs(ARGS["scratch"], exist_ok=True)
        cls.scratch = tempfile.TemporaryDirectory(dir=ARGS["scratch"])
        out = os.path.join(cls.scratch.name, "out")
        run(ARGS["cpack"], "--config", os.path.join(ARGS["build"], "CPackConfig.cmake"), "-B", out)
        debs = [name for name in os.listdir(out) if name.endswith(".deb")]
        if len(debs) != 1:
            raise AssertionError(f"cpack wrote {debs}, expected one .deb")
        cls.deb_name = debs[0]
        cls.deb = os.path.join(out, debs[0])
        cls.root = os.path.join(cls.scratch.name, "root")
        run("dpkg", "-x", cls.deb, cls.root)
        cls.control = {}
        for line in run("dpkg-deb", "-f", cls.deb).splitlines():
            if line and not line[0].isspace():
                key, _, value = line.partition(":")
                cls.control[key] = value.strip()
        cls.app_id = ARGS["app_id"]
        cls.share = os.path.join(cls.root, "usr", "share")
        cls.desktop_file = os.path.join(cls.share, "applications", f"{cls.app_id}.desktop")
        cls.metainfo_file = os.path.join(cls.share, "metainfo", f"{cls.app_id}.metainfo.xml")

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_file_name_and_control_fields(self):
        arch = run("dpkg", "--print-architecture").strip()
        self.assertEqual(self.deb_name, f"vesk_{ARGS['version']}_{arch}.deb")
        expected = {"Package": "vesk", "Version": ARGS["version"], "Architecture": arch,
                    "Section": "games"}
        for key, value in expected.items():
            with self.subTest(field=key):
                self.assertEqual(self.control.get(key), value)
        self.assertRegex(self.control.get("Maintainer", ""), r"^\S.* <[^<>@\s]+@[^<>@\s]+>$")
        self.assertTrue(self.control.get("Description"), "a one-line description")

    def test_depends_on_the_qt_runtime_and_the_font(self):
        names = depends_names(self.control.get("Depends", ""))
        for package in ("libqt6core6", "libqt6gui6", "libqt6widgets6", "qt6-qpa-plugins",
                        "fonts-ipafont-gothic"):
            with self.subTest(package=package):
                self.assertIn(package, names)

    def test_program_is_the_only_executable_and_everything_is_under_usr(self):
        installed = []
        for folder, _, files in os.walk(self.root):
            installed += [os.path.relpath(os.path.join(folder, f), self.root) for f in files]
        self.assertTrue(installed)
        for path in installed:
            with self.subTest(path=path):
                self.assertTrue(path.startswith("usr/share/") or path == "usr/bin/vesk",
                                "only the program and its data files are packaged")
        program = os.path.join(self.root, "usr", "bin", "vesk")
        self.assertTrue(os.stat(program).st_mode & stat.S_IXOTH, "executable by everyone")
        with open(program, "rb") as f:
            self.assertEqual(f.read(4), b"\x7fELF")

    def test_desktop_entry_is_valid_and_points_at_what_is_installed(self):
        run("desktop-file-validate", self.desktop_file)
        parser = configparser.ConfigParser(interpolation=None, strict=True)
        parser.optionxform = str
        with open(self.desktop_file, encoding="utf-8") as f:
            parser.read_file(f)
        entry = parser["Desktop Entry"]
        self.assertEqual(entry.get("Name"), "Vesk")
        for key in ("Name[ja]", "Comment", "Comment[ja]"):
            with self.subTest(key=key):
                self.assertTrue(entry.get(key))
        self.assertTrue(re.search(r"[\u3040-\u30ff\u4e00-\u9fff]", entry["Comment[ja]"]),
                        "the Japanese comment is in Japanese")
        self.assertEqual({"Game", "CardGame"} - set(entry.get("Categories", "").split(";")), set())
        command = entry.get("Exec", "").split()[0]
        self.assertTrue(os.path.isfile(os.path.join(self.root, "usr", "bin", command)),
                        f"Exec={command} is the packaged program")
        self.assertEqual(entry.get("Icon"), self.app_id)

    def test_icons_are_in_the_hicolor_theme_at_their_sizes(self):
        for size in ICON_SIZES:
            with self.subTest(size=size):
                path = os.path.join(self.share, "icons", "hicolor", f"{size}x{size}", "apps",
                                    f"{self.app_id}.png")
                self.assertEqual(png_size(path), (size, size))

    def test_metainfo_is_valid_and_matches_the_desktop_entry(self):
        run("appstreamcli", "validate", "--no-net", "--strict", self.metainfo_file)
        component = ET.parse(self.metainfo_file).getroot()
        self.assertEqual(component.get("type"), "desktop-application")
        self.assertEqual(component.findtext("id"), self.app_id)
        launchable = component.find("launchable")
        self.assertEqual(launchable.get("type"), "desktop-id")
        self.assertEqual(launchable.text, os.path.basename(self.desktop_file))
        self.assertEqual(component.findtext("provides/binary"), "vesk")
        self.assertIsNotNone(component.find("content_rating"))
        languages = {p.get(XML_LANG) for p in component.findall("description/p")}
        self.assertEqual(languages, {None, "ja"}, "an English and a Japanese description")
        images = [i.text for i in component.findall("screenshots/screenshot/image")]
        self.assertTrue(images and images[0].endswith("/docs/screenshot.png"), images)
        releases = [r.get("version") for r in component.findall("releases/release")]
        self.assertIn(ARGS["version"], releases)


if __name__ == "__main__":
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    ARGS.update(zip(["cpack", "build", "version", "app_id", "scratch"], sys.argv[1:]))
    unittest.main(argv=sys.argv[:1], verbosity=2)
