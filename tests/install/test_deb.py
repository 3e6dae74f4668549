"""The Debian package that `make deb` makes: its control fields and
dependencies, its files (all under /usr, owned by root, man pages and the
changelog compressed, a machine-readable copyright), and lintian's verdict
(no errors; warnings are shown).

    test_deb.py SOURCE-DIR DEB-BUILD-DIR WITH-DESKTOP(0|1) [unittest options]

Exits 77 (skipped) when dpkg-deb or lintian is missing.
"""

import glob
import os
import re
import shutil
import subprocess
import sys
import unittest

SOURCE = None
DEB_BUILD = None
WITH_DESKTOP = True
APP_ID = "io.github.tobix.Tobix"


def run(*command, **kwargs):
    return subprocess.run(list(command), stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kwargs)


def field(deb, name):
    return run("dpkg-deb", "-f", deb, name).stdout.strip()


def contents(deb):
    """path -> (mode string, owner) for every entry, paths without the leading '.'."""
    entries = {}
    for line in run("dpkg-deb", "-c", deb).stdout.splitlines():
        parts = line.split(None, 5)
        path = parts[5].split(" -> ")[0]
        entries[path[1:] if path.startswith("./") else path] = (parts[0], parts[1])
    return entries


def depends_names(deb, name="Depends"):
    return {re.split(r"[ (]", d.strip())[0] for d in field(deb, name).split(",") if d.strip()}


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        jobs = os.environ.get("JOBS", "2")
        for old in glob.glob(os.path.join(DEB_BUILD, "*.deb")):
            os.remove(old)
        made = run("make", "-C", SOURCE, "deb", "DEB_BUILD=" + DEB_BUILD, "JOBS=" + jobs)
        if made.returncode != 0:
            raise AssertionError("make deb failed:\n" + made.stdout[-4000:])
        cls.debs = {field(d, "Package"): d for d in glob.glob(os.path.join(DEB_BUILD, "*.deb"))}
        cls.main = cls.debs.get("tobix")

    def test_control_fields_and_dependencies(self):
        self.assertIsNotNone(self.main, "no package named tobix: %s" % sorted(self.debs))
        version = field(self.main, "Version")
        self.assertRegex(version, r"^\d+\.\d+-\d+$")
        self.assertEqual(field(self.main, "Section"), "education")
        self.assertEqual(field(self.main, "Architecture"), run("dpkg", "--print-architecture").stdout.strip())
        depends = depends_names(self.main)
        self.assertLessEqual({"libc6", "libstdc++6", "libpng16-16"}, depends)
        self.assertTrue({"libncursesw6", "libtinfo6"} & depends, depends)
        self.assertIn("espeak-ng", depends_names(self.main, "Recommends"))  # for --speak
        window = self.debs.get("tobix-window")
        if window:
            # The window a package of its own: SDL2 only there, and recommended.
            self.assertNotIn("libsdl2-2.0-0", depends)
            self.assertIn("tobix-window", depends_names(self.main, "Recommends"))
            self.assertIn("libsdl2-2.0-0", depends_names(window))
            self.assertIn("tobix", depends_names(window))
        elif WITH_DESKTOP:
            self.assertIn("libsdl2-2.0-0", depends)

    def test_files_are_under_usr_owned_by_root_and_compressed(self):
        files = {}
        for deb in self.debs.values():
            files.update(contents(deb))
        for path, (mode, owner) in files.items():
            self.assertTrue(path == "/" or path.startswith("/usr/"), path)
            self.assertFalse(path.startswith("/usr/local"), path)
            self.assertEqual(owner, "root/root", path)
            if mode.startswith("-"):
                self.assertIn(mode, ("-rwxr-xr-x", "-rw-r--r--"), path)
        expected = {"/usr/bin/tobix", "/usr/bin/tobix-ovl", "/usr/share/tobix/tobix.ovl",
                    "/usr/share/man/man1/tobix.1.gz", "/usr/share/man/man1/tobix-ovl.1.gz",
                    "/usr/share/bash-completion/completions/tobix",
                    "/usr/share/bash-completion/completions/tobix-ovl",
                    "/usr/share/doc/tobix/copyright", "/usr/share/doc/tobix/changelog.Debian.gz"}
        if WITH_DESKTOP:
            expected |= {"/usr/share/applications/%s.desktop" % APP_ID,
                         "/usr/share/metainfo/%s.metainfo.xml" % APP_ID,
                         "/usr/share/icons/hicolor/scalable/apps/tobix.svg",
                         "/usr/share/icons/hicolor/48x48/apps/tobix.png"}
        self.assertEqual(expected - set(files), set())
        for package, deb in self.debs.items():
            self.assertIn("/usr/share/doc/%s/copyright" % package, contents(deb), package)

    def test_copyright_is_machine_readable_and_changelog_names_the_version(self):
        tree = os.path.join(DEB_BUILD, "unpacked")
        shutil.rmtree(tree, ignore_errors=True)
        subprocess.run(["dpkg-deb", "-x", self.main, tree], check=True)
        copyright_text = open(os.path.join(tree, "usr/share/doc/tobix/copyright")).read()
        self.assertTrue(copyright_text.startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        self.assertRegex(copyright_text, r"(?m)^Files: \*\nCopyright: .+\nLicense: \S+")
        changelog = run("zcat", os.path.join(tree, "usr/share/doc/tobix/changelog.Debian.gz")).stdout
        self.assertTrue(changelog.startswith("tobix (%s) " % field(self.main, "Version")), changelog[:80])
        shutil.rmtree(tree, ignore_errors=True)

    def test_lintian_reports_no_errors(self):
        for package, deb in self.debs.items():
            with self.subTest(package=package):
                report = run("lintian", "--no-tag-display-limit", deb)
                sys.stderr.write("lintian %s:\n%s" % (os.path.basename(deb), report.stdout or "(nothing)\n"))
                errors = [line for line in report.stdout.splitlines() if line.startswith("E:")]
                self.assertEqual(errors, [])


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    if not shutil.which("dpkg-deb") or not shutil.which("lintian"):
        print("dpkg-deb or lintian missing")
        sys.exit(77)
    SOURCE = os.path.abspath(sys.argv.pop(1))
    DEB_BUILD = os.path.abspath(sys.argv.pop(1))
    WITH_DESKTOP = sys.argv.pop(1) not in ("0", "OFF", "")
    unittest.main()
