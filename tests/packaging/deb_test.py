#!/usr/bin/env python3
"""Checks the Debian packages that tools/package wrote: lintian's verdict, the control fields,
every installed file, the program and its debug symbols, the menu entry, the AppStream metainfo
and the icons (with their validators), the manual pages and the licence.

    deb_test.py SOURCE_DIR PACKAGE_DIR PROJECT_VERSION APP_ID SCRATCH_DIR
"""
import configparser
import email.utils
import glob
import gzip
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
# The sizes the icon has always come in; the test takes whatever other sizes are installed too.
REQUIRED_ICON_SIZES = {32, 256}

# lintian tags of the informational (I:) and pedantic (P:) kinds that are accepted, each with the
# reason. Errors and warnings are never accepted here; debian/*.lintian-overrides holds the few
# overrides, each with its reason. Any tag not listed fails the test.
ACCEPTED_LINTIAN_TAGS = {
    # None at present: lintian -I --pedantic reports nothing on the packages.
}

# appstreamcli's informational (I:) and pedantic (P:) remarks on the metainfo that are accepted,
# each with the reason; errors and warnings never are. The metainfo names its developer in
# <developer_name>, which Debian 12's AppStream 0.16 reads and which AppStream 1.0 (Debian 13)
# still reads but calls deprecated; 0.16 does not know 1.0's <developer> and reports it as an
# unknown tag. So software centres on both releases show the developer's name.
ACCEPTED_APPSTREAM_REMARKS = {
    "developer-name-tag-deprecated",  # AppStream 1.0
    "developer-info-missing",  # AppStream 1.0: no <developer> element
}

# Texts the game shows; the manual pages quote them exactly.
GAME_TEXTS = ("リタイヤ", "おつかれさま", "だめねぇ...")


def run(*command, env=None):
    if shutil.which(command[0]) is None:
        raise RuntimeError(f"{command[0]} is missing; tools/setup test installs it")
    done = subprocess.run(command, capture_output=True, text=True, env=env)
    if done.returncode != 0:
        raise AssertionError(f"{' '.join(command)} exited with {done.returncode}:\n"
                             f"{done.stdout}{done.stderr}")
    return done


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise AssertionError(f"{path} is not a PNG file")
    return struct.unpack(">II", head[16:24])


def control_fields(deb):
    fields, key = {}, None
    for line in run("dpkg-deb", "-f", deb).stdout.splitlines():
        if line and not line[0].isspace():
            key, _, value = line.partition(":")
            fields[key] = value.strip()
        elif key:
            fields[key] += "\n" + line
    return fields


def owner_of(library):
    """The installed package that holds the shared library `library` (a file name)."""
    for line in run("dpkg-query", "-S", f"*/{library}").stdout.splitlines():
        package, path = line.split(": ", 1)
        if os.path.basename(path) == library:
            return package.split(":")[0]
    raise AssertionError(f"no installed package holds {library}")


def relations(field):
    """A relationship field as a list of clauses, each the set of its alternatives' names."""
    return [{re.split(r"[\s(:]", alt.strip(), maxsplit=1)[0] for alt in clause.split("|")}
            for clause in field.split(",") if clause.strip()]


def build_id(elf):
    notes = run("readelf", "-nW", elf).stdout
    found = re.search(r"Build ID: ([0-9a-f]+)", notes)
    if not found:
        raise AssertionError(f"{elf} carries no build ID")
    return found.group(1)


def words(text):
    return re.sub(r"\s+", " ", text).strip()


class DebPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        out, version = ARGS["packages"], ARGS["version"]
        cls.arch = run("dpkg", "--print-architecture").stdout.strip()

        def one(pattern):
            found = glob.glob(os.path.join(out, pattern))
            if len(found) != 1:
                raise AssertionError(f"expected one {pattern} in {out}, found {found}")
            return found[0]

        cls.deb = one(f"vesk_{version}-*_{cls.arch}.deb")
        cls.dbgsym = one(f"vesk-dbgsym_{version}-*_{cls.arch}.deb")
        cls.changes = one(f"vesk_{version}-*_{cls.arch}.changes")
        os.makedirs(ARGS["scratch"], exist_ok=True)
        cls.scratch = tempfile.TemporaryDirectory(dir=ARGS["scratch"])
        cls.root = os.path.join(cls.scratch.name, "root")
        cls.debug_root = os.path.join(cls.scratch.name, "dbgsym")
        run("dpkg-deb", "-x", cls.deb, cls.root)
        run("dpkg-deb", "-x", cls.dbgsym, cls.debug_root)
        cls.control = control_fields(cls.deb)
        cls.app_id = ARGS["app_id"]
        cls.share = os.path.join(cls.root, "usr", "share")
        cls.program = os.path.join(cls.root, "usr", "games", "vesk")
        cls.desktop_file = os.path.join(cls.share, "applications", f"{cls.app_id}.desktop")
        cls.metainfo_file = os.path.join(cls.share, "metainfo", f"{cls.app_id}.metainfo.xml")
        cls.man_pages = {"en": os.path.join(cls.share, "man", "man6", "vesk.6.gz"),
                         "ja": os.path.join(cls.share, "man", "ja", "man6", "vesk.6.gz")}

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def installed(self, root):
        paths = []
        for folder, _, files in os.walk(root):
            paths += [os.path.relpath(os.path.join(folder, f), root) for f in files]
        return sorted(paths)

    def test_lintian_reports_no_error_no_warning_and_no_unlisted_tag(self):
        done = subprocess.run(["lintian", "--display-info", "--pedantic",
                               "--tag-display-limit", "0", self.changes],
                              capture_output=True, text=True)
        tags = re.findall(r"^([EWIPX]): (\S+): (\S+)(.*)$", done.stdout, re.MULTILINE)
        refused = [f"{kind}: {package}: {tag}{rest}" for kind, package, tag, rest in tags
                   if kind in "EWX" or tag not in ACCEPTED_LINTIAN_TAGS]
        self.assertEqual(refused, [], done.stdout)
        # lintian exits non-zero on errors or when it could not check at all.
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def test_control_fields(self):
        expected = {"Package": "vesk", "Architecture": self.arch, "Section": "games",
                    "Priority": "optional"}
        for key, value in expected.items():
            with self.subTest(field=key):
                self.assertEqual(self.control.get(key), value)
        self.assertRegex(self.control["Version"], rf"^{re.escape(ARGS['version'])}-\d+$",
                         "debian/changelog gives the version of project() in CMakeLists.txt")
        self.assertRegex(self.control.get("Maintainer", ""), r"^\S.* <[^<>@\s]+@[^<>@\s]+>$")
        self.assertTrue(self.control.get("Homepage", "").startswith("https://"))
        for line in self.control["Description"].splitlines():
            self.assertLessEqual(len(line.strip()), 80, line)

    def test_depends_on_the_qt_runtime_and_a_japanese_gothic_and_recommends_wayland(self):
        depends = relations(self.control.get("Depends", ""))
        # The Qt runtime of the release the package was built on, by its name there (Debian 13
        # renamed Qt Core for 64-bit time: libqt6core6t64).
        for library, package in (("libQt6Core.so.6", "libqt6core6"), ("libQt6Gui.so.6", "libqt6gui6"),
                                 ("libQt6Widgets.so.6", "libqt6widgets6")):
            with self.subTest(package=package):
                self.assertIn(owner_of(library), {package, package + "t64"})
                self.assertIn({owner_of(library)}, depends)
        self.assertIn({"fonts-ipafont-gothic", "fonts-japanese-gothic"}, depends)
        self.assertNotIn("qt6-qpa-plugins", set().union(*depends),
                         "holds only the VNC and touch plugins; the X11 one is in libqt6gui6")
        self.assertIn({"qt6-wayland"}, relations(self.control.get("Recommends", "")))

    def test_installs_exactly_the_program_and_its_data(self):
        expected = [
            r"usr/games/vesk",
            rf"usr/share/applications/{re.escape(self.app_id)}\.desktop",
            rf"usr/share/metainfo/{re.escape(self.app_id)}\.metainfo\.xml",
            rf"usr/share/icons/hicolor/\d+x\d+/apps/{re.escape(self.app_id)}\.png",
            r"usr/share/man/man6/vesk\.6\.gz",
            r"usr/share/man/ja/man6/vesk\.6\.gz",
            r"usr/share/doc/vesk/copyright",
            r"usr/share/doc/vesk/changelog\.Debian\.gz",
            r"usr/share/lintian/overrides/vesk",
        ]
        installed = self.installed(self.root)
        for path in installed:
            with self.subTest(path=path):
                self.assertTrue(any(re.fullmatch(p, path) for p in expected), "unexpected file")
        for pattern in expected:
            with self.subTest(pattern=pattern):
                self.assertTrue(any(re.fullmatch(pattern, p) for p in installed), "missing")

    def test_program_is_stripped_and_its_symbols_are_in_the_dbgsym_package(self):
        mode = os.stat(self.program).st_mode
        self.assertEqual(stat.S_IMODE(mode), 0o755)
        sections = run("readelf", "-SW", self.program).stdout
        self.assertIn(".text", sections)
        self.assertNotIn(".debug_info", sections, "stripped")
        ident = build_id(self.program)
        debug_file = os.path.join(self.debug_root, "usr", "lib", "debug", ".build-id",
                                  ident[:2], f"{ident[2:]}.debug")
        self.assertTrue(os.path.isfile(debug_file), self.installed(self.debug_root))
        self.assertIn(".debug_info", run("readelf", "-SW", debug_file).stdout)
        self.assertEqual(control_fields(self.dbgsym).get("Depends", "").split(" ")[0], "vesk")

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
        # A bare name, found on the PATH, where Debian puts /usr/games for every user.
        self.assertEqual(entry.get("Exec"), "vesk")
        self.assertTrue(os.path.isfile(self.program))
        self.assertEqual(entry.get("Icon"), self.app_id)

    def test_icons_are_in_the_hicolor_theme_at_their_sizes(self):
        found = glob.glob(os.path.join(self.share, "icons", "hicolor", "*", "apps", "*"))
        sizes = set()
        for path in found:
            folder = path.split(os.sep)[-3]
            with self.subTest(icon=folder):
                self.assertEqual(os.path.basename(path), f"{self.app_id}.png")
                size = int(folder.split("x")[0])
                self.assertEqual(folder, f"{size}x{size}")
                self.assertEqual(png_size(path), (size, size))
                sizes.add(size)
        self.assertLessEqual(REQUIRED_ICON_SIZES, sizes)

    def test_metainfo_is_valid_and_matches_the_desktop_entry(self):
        done = subprocess.run(["appstreamcli", "validate", "--no-net",
                               self.metainfo_file], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        remarks = re.findall(r"^([EWIP]): [^:]+:[^:]*: (\S+)", done.stdout, flags=re.MULTILINE)
        for kind, tag in remarks:
            with self.subTest(remark=tag):
                self.assertIn(kind, "IP", "errors and warnings are never accepted")
                self.assertIn(tag, ACCEPTED_APPSTREAM_REMARKS)
        component = ET.parse(self.metainfo_file).getroot()
        self.assertEqual(component.get("type"), "desktop-application")
        self.assertEqual(component.findtext("id"), self.app_id)
        self.assertEqual(component.findtext("metadata_license"), "CC0-1.0")
        self.assertEqual(component.findtext("project_license"), "MIT")
        launchable = component.find("launchable")
        self.assertEqual(launchable.get("type"), "desktop-id")
        self.assertEqual(launchable.text, os.path.basename(self.desktop_file))
        self.assertEqual(component.findtext("provides/binary"), "vesk")
        self.assertIsNotNone(component.find("content_rating"))
        languages = {p.get(XML_LANG) for p in component.findall("description/p")}
        self.assertEqual(languages, {None, "ja"}, "an English and a Japanese description")
        images = [i.text for i in component.findall("screenshots/screenshot/image")]
        self.assertTrue(images and images[0].endswith("/docs/screenshot.png"), images)
        releases = {r.get("version"): r.get("date") for r in component.findall("releases/release")}
        self.assertIn(ARGS["version"], releases)
        self.assertEqual(releases[ARGS["version"]], self.release_date())

    def release_date(self):
        """The date of debian/changelog's newest entry, as Debian's own parser reads it."""
        stamp = run("dpkg-parsechangelog", "-l",
                    os.path.join(ARGS["source"], "debian", "changelog"), "-S", "Date").stdout
        return email.utils.parsedate_to_datetime(stamp.strip()).strftime("%Y-%m-%d")

    def test_manual_pages_carry_the_release_version_and_date(self):
        # Players see 1.0.0.0 as "1.00": the major, a point and the minor in two digits.
        major, minor = ARGS["version"].split(".")[:2]
        expected = (f'.TH VESK 6 "{self.release_date()}" "Vesk {major}.{int(minor):02d}" ')
        for language, page in self.man_pages.items():
            with self.subTest(language=language):
                with gzip.open(page, "rt", encoding="utf-8") as f:
                    title = f.readline()
                self.assertEqual(title[:len(expected)], expected)

    def test_copyright_is_machine_readable_mit_with_the_licence_text(self):
        with open(os.path.join(self.share, "doc", "vesk", "copyright"), encoding="utf-8") as f:
            copyright = f.read()
        self.assertTrue(copyright.startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        licences = set(re.findall(r"^License: (\S+)$", copyright, re.MULTILINE))
        self.assertEqual(licences, {"MIT"})
        self.assertRegex(copyright, r"Files: assets/\*\n(?:.+\n)*Comment:(?:.+\n)*.*IPA Gothic")
        with open(os.path.join(ARGS["source"], "LICENSE"), encoding="utf-8") as f:
            licence = f.read()
        self.assertTrue(licence.startswith("MIT License\n"))
        # The permission notice and the disclaimer, word for word as in LICENSE.
        grant = licence[licence.index("Permission is hereby granted"):]
        stanza = copyright[copyright.index("Permission is hereby granted"):]
        stanza = re.sub(r"^ \.$", "", stanza, flags=re.MULTILINE)
        self.assertEqual(words(stanza), words(grant))

    def test_manual_pages_render_without_warnings_and_quote_the_game(self):
        env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80", MANROFFSEQ="")
        for language, page in self.man_pages.items():
            with self.subTest(language=language):
                with gzip.open(page, "rt", encoding="utf-8") as f:
                    source = f.read()
                plain = os.path.join(self.scratch.name, f"vesk.{language}.6")
                with open(plain, "w", encoding="utf-8") as f:
                    f.write(source)
                done = run("groff", "-k", "-man", "-Tutf8", "-ww", "-z", plain)
                self.assertEqual(done.stderr, "", "groff warnings")
                done = run("man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", page,
                           env=env)
                self.assertEqual(done.stderr, "", "man warnings")
                whatis = run("lexgrog", page).stdout
                self.assertRegex(whatis, r': "vesk - \S')
                text = run("man", "-l", page, env=env).stdout
                for phrase in GAME_TEXTS:
                    self.assertIn(phrase, text)
        with gzip.open(self.man_pages["en"], "rt", encoding="utf-8") as f:
            source = f.read()
        sections = re.findall(r"^\.SH (.+)$", source, re.MULTILINE)
        for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "KEYS", "FILES", "EXIT STATUS"):
            with self.subTest(section=section):
                self.assertIn(section, sections)


if __name__ == "__main__":
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    ARGS.update(zip(["source", "packages", "version", "app_id", "scratch"], sys.argv[1:]))
    unittest.main(argv=sys.argv[:1], verbosity=2)
