"""The installed program: `cmake --install` into a temporary DESTDIR with a
prefix other than the build's, then the files it puts there (the licence,
and none of the Debian package's own), its man pages, desktop entry,
metainfo, icons and completion checked with the tools that read them, one
version in all of them, the C++ runtime the binaries link; and the tree
moved elsewhere, its program started from a
directory without a picture file, shown to read the moved tree's picture
file (seen in /proc/PID/fd while the pictures show).

    test_install.py BUILD-DIR WITH-DESKTOP(0|1) [unittest options]
"""

import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import tobix_play as play  # noqa: E402
import tobix_tmux as tt  # noqa: E402

BUILD = None
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
WITH_DESKTOP = True
PREFIX = "/opt/tobix"
APP_ID = "io.github.tobix.Tobix"
ICON_SIZES = (16, 32, 48, 64, 128, 256)
TIMEOUT = 20.0


def expected_files():
    files = {
        "bin/tobix", "bin/tobix-ovl", "share/tobix/tobix.ovl",
        "share/man/man1/tobix.1.gz", "share/man/man1/tobix-ovl.1.gz",
        "share/bash-completion/completions/tobix", "share/bash-completion/completions/tobix-ovl",
        "share/doc/tobix/LICENSE",
    }
    if WITH_DESKTOP:
        files |= {"share/applications/%s.desktop" % APP_ID, "share/metainfo/%s.metainfo.xml" % APP_ID,
                  "share/icons/hicolor/scalable/apps/tobix.svg"}
        files |= {"share/icons/hicolor/%dx%d/apps/tobix.png" % (s, s) for s in ICON_SIZES}
    return files


def install(destdir):
    """Installs the build under PREFIX in destdir; the tree's root. Under
    umask 077, which must not narrow what the install makes."""
    env = dict(os.environ, DESTDIR=destdir)
    subprocess.run(["cmake", "--install", BUILD, "--prefix", PREFIX], env=env, check=True,
                   stdout=subprocess.DEVNULL, preexec_fn=lambda: os.umask(0o077))
    return os.path.join(destdir, PREFIX.lstrip("/"))


def run(*command, **kwargs):
    return subprocess.run(list(command), stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kwargs)


class InstalledFiles(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="tobix-install-")
        cls.dest = os.path.join(cls.tmp, "dest")
        cls.root = install(cls.dest)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def path(self, relative):
        return os.path.join(self.root, relative)

    def test_every_file_is_there_and_under_the_prefix(self):
        installed = set()
        for directory, _, names in os.walk(self.dest):
            for name in names:
                installed.add(os.path.relpath(os.path.join(directory, name), self.dest))
        outside = {f for f in installed if not f.startswith(PREFIX.lstrip("/") + "/")}
        self.assertEqual(outside, set(), "installed outside the prefix")
        under = {os.path.relpath(os.path.join(self.dest, f), self.root) for f in installed}
        self.assertEqual(expected_files() - under, set(), "missing")
        for f in under:
            mode = os.stat(self.path(f)).st_mode & 0o777
            # Shared objects are mapped, not run: not executable, as Debian asks.
            executable = f.startswith("bin/")
            self.assertEqual(mode, 0o755 if executable else 0o644, f)
        # Every directory the install made, from DESTDIR down.
        for directory, _, _ in os.walk(self.dest):
            self.assertEqual(os.stat(directory).st_mode & 0o777, 0o755, directory)

    def test_the_licence_is_installed_and_no_debian_file_is(self):
        with open(self.path("share/doc/tobix/LICENSE"), "rb") as installed, \
                open(os.path.join(SOURCE, "LICENSE"), "rb") as source:
            self.assertEqual(installed.read(), source.read())
        with open(os.path.join(SOURCE, "LICENSE"), encoding="utf-8") as f:
            licence = f.read()
        self.assertTrue(licence.startswith("MIT License\n"), licence[:40])
        self.assertIn("Copyright (c) 2026 The Tobix authors\n", licence)
        debian = [os.path.relpath(os.path.join(directory, name), self.root)
                  for directory, _, names in os.walk(self.dest) for name in names
                  if name in ("copyright", "changelog.Debian.gz") or "lintian" in directory]
        self.assertEqual(debian, [])

    def test_one_version_everywhere(self):
        # The program's own, as --version writes it.
        shown = run(self.path("bin/tobix"), "--version", stdin=subprocess.DEVNULL)
        self.assertEqual(shown.returncode, 0, shown.stdout)
        version = re.fullmatch(r"tobix (\S+)\n", shown.stdout).group(1)
        self.assertRegex(version, r"^\d+\.\d+")
        places = {"tobix-ovl --version": run(self.path("bin/tobix-ovl"), "--version").stdout}
        for page in ("tobix.1", "tobix-ovl.1"):
            with gzip.open(self.path("share/man/man1/%s.gz" % page), "rt") as f:
                places[page] = f.readline()
        if WITH_DESKTOP:
            metainfo = ET.parse(self.path("share/metainfo/%s.metainfo.xml" % APP_ID)).getroot()
            places["metainfo"] = " ".join(r.get("version") for r in metainfo.iter("release"))
        with open(os.path.join(BUILD, "CMakeCache.txt"), encoding="utf-8") as f:
            places["CMake"] = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", f.read(), re.M).group(1)
        expected = {
            "tobix-ovl --version": "tobix-ovl %s\n" % version,
            "tobix.1": '.TH TOBIX 1 2026-12-22 "Tobix %s" "User Commands"\n' % version,
            "tobix-ovl.1": '.TH TOBIX\\-OVL 1 2026-12-22 "Tobix %s" "User Commands"\n' % version,
            "metainfo": version,
            # CMake's own version is the numbers alone.
            "CMake": re.match(r"[\d.]+", version).group(0),
        }
        self.assertEqual(places, {k: v for k, v in expected.items() if k in places})

    def test_binaries_link_the_runtime_the_build_chose(self):
        with open(os.path.join(BUILD, "CMakeCache.txt"), encoding="utf-8") as f:
            static = re.search(r"^TOBIX_STATIC_RUNTIME:BOOL=(ON|TRUE|1)$", f.read(), re.M) is not None
        binaries = ["bin/tobix", "bin/tobix-ovl"]
        module = [os.path.relpath(os.path.join(d, n), self.root) for d, _, names in os.walk(self.root)
                  for n in names if n.endswith(".so")]
        for binary in binaries + module:
            with self.subTest(binary=binary):
                dynamic = run("readelf", "-d", self.path(binary)).stdout
                needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic)
                self.assertTrue(needed, dynamic)
                if binary == "bin/tobix-ovl" or not static:
                    self.assertIn("libstdc++.so.6", needed)
                else:
                    self.assertNotIn("libstdc++.so.6", needed)
        for path in module:
            with self.subTest(module=path):
                exported = run("nm", "-D", "--defined-only", self.path(path)).stdout.split()
                entries = sorted(name for name in exported if name.startswith("tobix_"))
                self.assertEqual(entries, ["tobix_window_available", "tobix_window_bind", "tobix_window_host_new"])

    def test_man_pages_are_compressed_reproducibly_and_render_without_warnings(self):
        for page, sections in (("tobix.1", ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "KEYS", "FILES",
                                            "ENVIRONMENT", "EXIT STATUS", "EXAMPLES", "SEE ALSO"]),
                               ("tobix-ovl.1", ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FILES",
                                                "EXIT STATUS", "EXAMPLES", "SEE ALSO"])):
            with self.subTest(page=page):
                path = self.path("share/man/man1/%s.gz" % page)
                with open(path, "rb") as f:
                    header = f.read(10)
                magic, method, flags, mtime = struct.unpack("<HBBI", header[:8])
                self.assertEqual((magic, method), (0x8B1F, 8))
                self.assertEqual(flags & 0x08, 0, "a file name in the gzip header")
                self.assertEqual(mtime, 0, "a time stamp in the gzip header")
                self.assertEqual(header[8], 2, "not compressed with -9")
                with gzip.open(path, "rt") as f:
                    source = f.read()
                self.assertEqual(re.findall(r'^\.SH "?([^"\n]*)"?$', source, re.M), sections)
                rendered = run("groff", "-man", "-ww", "-z", input=source)
                self.assertEqual((rendered.returncode, rendered.stdout), (0, ""))

    def test_desktop_entry_and_metainfo_validate_and_agree(self):
        if not WITH_DESKTOP:
            self.skipTest("built without the window")
        desktop = self.path("share/applications/%s.desktop" % APP_ID)
        metainfo = self.path("share/metainfo/%s.metainfo.xml" % APP_ID)
        checked = run("desktop-file-validate", desktop)
        self.assertEqual((checked.returncode, checked.stdout), (0, ""))
        checked = run("appstreamcli", "validate", "--no-net", "--explain", metainfo)
        self.assertEqual(checked.returncode, 0, checked.stdout)
        self.assertNotRegex(checked.stdout, r"(?m)^[EW]:", checked.stdout)

        with open(desktop, encoding="utf-8") as f:
            entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        self.assertEqual(entry["Exec"].split()[0], "tobix")
        self.assertTrue(os.access(self.path("bin/tobix"), os.X_OK))
        component = ET.parse(metainfo).getroot()
        self.assertEqual(component.findtext("id"), APP_ID)
        self.assertEqual(component.findtext("launchable"), os.path.basename(desktop))
        self.assertEqual({c.text for c in component.iter("category")}, {"Education", "Languages"})
        self.assertEqual([c for c in entry["Categories"].split(";") if c], ["Education", "Languages"])
        self.assertIsNotNone(component.find("content_rating[@type='oars-1.1']"))
        self.assertEqual(entry["Icon"], "tobix")
        self.assertEqual(component.findtext("project_license"), "MIT")
        self.assertEqual(component.findtext("metadata_license"), "CC0-1.0")
        # Addresses only where the build was given them.
        for element, variable in (("url[@type='homepage']", "TOBIX_HOMEPAGE"),
                                  ("screenshots", "TOBIX_SCREENSHOT_BASE")):
            with open(os.path.join(BUILD, "CMakeCache.txt"), encoding="utf-8") as f:
                given = re.search(r"^%s:STRING=(.+)$" % variable, f.read(), re.M)
            self.assertEqual(component.find(element) is not None, given is not None, element)

    def test_icons_are_of_their_directorys_size(self):
        if not WITH_DESKTOP:
            self.skipTest("built without the window")
        for size in ICON_SIZES:
            with open(self.path("share/icons/hicolor/%dx%d/apps/tobix.png" % (size, size)), "rb") as f:
                head = f.read(24)
            self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n")
            self.assertEqual(struct.unpack(">II", head[16:24]), (size, size))
        svg = ET.parse(self.path("share/icons/hicolor/scalable/apps/tobix.svg")).getroot()
        self.assertEqual(svg.tag, "{http://www.w3.org/2000/svg}svg")
        self.assertEqual(svg.get("viewBox"), "0 0 256 256")
        self.assertGreater(len(svg.findall("{http://www.w3.org/2000/svg}rect")), 10)

    @unittest.skipUnless(os.path.exists("/usr/share/bash-completion/bash_completion"), "no bash-completion")
    def test_bash_completion_offers_options_values_and_commands(self):
        completions = self.path("share/bash-completion/completions")
        cases = [
            ("_tobix", ["tobix", "--display=w"], "window"),
            ("_tobix", ["tobix", "--enc"], "--encoding="),
            ("_tobix", ["tobix", "--rows="], "25 50"),
            ("_tobix", ["tobix", "/d"], "/dic"),
            ("_tobix_ovl", ["tobix-ovl", "un"], "unpack"),
            ("_tobix_ovl", ["tobix-ovl", "pack", "--st"], "--stretch"),
        ]
        for function, words, expected in cases:
            with self.subTest(words=words):
                line = " ".join(words)
                script = ("source /usr/share/bash-completion/bash_completion\n"
                          "source %s/tobix\nsource %s/tobix-ovl\n"
                          "COMP_WORDS=(%s); COMP_CWORD=%d; COMP_LINE='%s'; COMP_POINT=%d\n"
                          "%s 2>/dev/null; echo \"${COMPREPLY[*]}\"\n"
                          % (completions, completions, " ".join("'%s'" % w for w in words), len(words) - 1,
                             line, len(line), function))
                result = run("bash", "--norc", "--noprofile", "-c", script, cwd=self.tmp)
                self.assertEqual(result.stdout.strip().splitlines()[-1:], [expected])


class Uninstall(unittest.TestCase):
    def test_uninstall_removes_what_the_install_put_in_place(self):
        tmp = tempfile.mkdtemp(prefix="tobix-uninstall-")
        self.addCleanup(shutil.rmtree, tmp, True)
        dest = os.path.join(tmp, "dest")
        # Something of the user's own beside the installed files stays.
        own = os.path.join(dest, PREFIX.lstrip("/"), "share", "doc", "notes.txt")
        os.makedirs(os.path.dirname(own))
        with open(own, "w") as f:
            f.write("mine\n")
        root = install(dest)
        self.assertTrue(os.path.exists(os.path.join(root, "bin", "tobix")))
        # The install's list as cmake --install writes it (paths without
        # DESTDIR), made here: other tests install from the same build at
        # the same time and rewrite the build's own.
        manifest = os.path.join(tmp, "install_manifest.txt")
        with open(manifest, "w") as f:
            for d, _, names in os.walk(root):
                for n in names:
                    if os.path.join(d, n) != own:
                        f.write("/" + os.path.relpath(os.path.join(d, n), dest) + "\n")
        removed = run("cmake", "-DMANIFEST=" + manifest, "-P",
                      os.path.join(SOURCE, "cmake", "Uninstall.cmake"), env=dict(os.environ, DESTDIR=dest))
        self.assertEqual(removed.returncode, 0, removed.stdout)
        left = [os.path.relpath(os.path.join(d, n), dest) for d, _, names in os.walk(dest) for n in names]
        self.assertEqual(left, [os.path.relpath(own, dest)])
        for ours in ("share/tobix", "share/doc/tobix", "lib/tobix"):
            self.assertFalse(os.path.exists(os.path.join(root, ours)), ours)


def play_perfect_test(s, binary):
    """Answers the whole test right, up to the congratulation window."""
    play.play_perfect_test(s, binary, TIMEOUT)
    s.wait_stable(quiet=0.2, timeout=TIMEOUT)
    s.send_keys("Space")
    s.wait_for_text(" Поздоровляю ", timeout=TIMEOUT)
    s.wait_stable(quiet=0.2, timeout=TIMEOUT)


class MovedTree(unittest.TestCase):
    def test_the_moved_program_reads_the_moved_trees_picture_file(self):
        tmp = tempfile.mkdtemp(prefix="tobix-moved-")
        self.addCleanup(shutil.rmtree, tmp, True)
        installed = install(os.path.join(tmp, "dest"))
        moved = os.path.join(tmp, "elsewhere", "tobix")
        os.makedirs(os.path.dirname(moved))
        os.rename(installed, moved)
        binary = os.path.join(moved, "bin", "tobix")
        picture_file = os.path.join(moved, "share", "tobix", "tobix.ovl")
        # No picture file in the current directory, the user's or the
        # system's data directories.
        work, empty = os.path.join(tmp, "work"), os.path.join(tmp, "empty")
        os.makedirs(work)
        os.makedirs(empty)
        env = {"HOME": empty, "XDG_DATA_HOME": empty, "XDG_DATA_DIRS": empty}

        listed = run(os.path.join(moved, "bin", "tobix-ovl"), "list", picture_file, cwd=work)
        self.assertEqual(listed.returncode, 0, listed.stdout)

        with tt.Session(binary, term="xterm-256color", env=env, cwd=work) as s:
            play_perfect_test(s, binary)
            pid = s.program_pid()
            s.send_keys("Space")

            def picture_file_open():
                for fd in os.listdir("/proc/%d/fd" % pid):
                    try:
                        target = os.readlink("/proc/%d/fd/%s" % (pid, fd))
                    except OSError:
                        continue
                    if target.endswith("tobix.ovl"):
                        return target
                return None

            opened = s.wait_until(picture_file_open, timeout=TIMEOUT, what="the picture file to be opened")
            self.assertEqual(opened, picture_file)
            self.assertNotIn("not found", "".join(s.text()))
            s.send_keys("Escape")
            s.wait_for_text(play.MENU_TITLE, timeout=TIMEOUT)
            s.wait_stable(quiet=0.2, timeout=TIMEOUT)
            s.send_keys("Escape")
            self.assertEqual(s.wait_exit(timeout=TIMEOUT), 0)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    BUILD = os.path.abspath(sys.argv.pop(1))
    WITH_DESKTOP = sys.argv.pop(1) not in ("0", "OFF", "")
    unittest.main()
