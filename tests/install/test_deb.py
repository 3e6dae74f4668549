"""The Debian package that `make deb` makes: its control fields and
dependencies, its files (all under /usr, owned by root, man pages and the
changelog compressed, a machine-readable copyright with the MIT licence, no
other licence file), one version in the package and the programs it holds,
and lintian's verdict (pedantic: no errors, and no warnings but those no
change here can mend).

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
# The package is made with a maintainer of the test's own, on a domain kept
# for examples: it is never published.
MAINTAINER = "Tobix package test <package-test@example.org>"
# Lintian's warnings that no change to the package can mend: a first
# upload to Debian closes its ITP bug, and there is none.
UNMENDABLE_WARNINGS = {"initial-upload-closes-no-bugs"}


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
        # Under umask 077, which must not narrow the package's modes.
        made = run("make", "-C", SOURCE, "deb", "DEB_BUILD=" + DEB_BUILD, "JOBS=" + jobs, "MAINTAINER=" + MAINTAINER,
                   preexec_fn=lambda: os.umask(0o077))
        if made.returncode != 0:
            raise AssertionError("make deb failed:\n" + made.stdout[-4000:])
        cls.debs = {field(d, "Package"): d for d in glob.glob(os.path.join(DEB_BUILD, "*.deb"))}
        cls.main = cls.debs.get("tobix")
        cls.tree = os.path.join(DEB_BUILD, "unpacked")
        shutil.rmtree(cls.tree, ignore_errors=True)
        for deb in cls.debs.values():
            subprocess.run(["dpkg-deb", "-x", deb, cls.tree], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tree, ignore_errors=True)

    def unpacked(self, path):
        return os.path.join(self.tree, path.lstrip("/"))

    def test_control_fields_and_dependencies(self):
        self.assertIsNotNone(self.main, "no package named tobix: %s" % sorted(self.debs))
        self.assertEqual(field(self.main, "Section"), "education")
        for deb in self.debs.values():
            self.assertEqual(field(deb, "Maintainer"), MAINTAINER)
        self.assertIn("espeak-ng", depends_names(self.main, "Recommends"))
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
            elif mode.startswith("d"):
                self.assertEqual(mode, "drwxr-xr-x", path)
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

    def test_copyright_is_machine_readable_with_the_licence(self):
        with open(os.path.join(SOURCE, "LICENSE"), encoding="utf-8") as f:
            licence = f.read()
        terms = licence[licence.index("Permission is hereby granted"):].strip()
        expected_text = "\n".join(" " + line if line else " ." for line in terms.split("\n"))
        for package, deb in self.debs.items():
            with self.subTest(package=package):
                with open(self.unpacked("/usr/share/doc/%s/copyright" % package), encoding="utf-8") as f:
                    copyright_text = f.read()
                self.assertTrue(copyright_text.startswith(
                    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
                self.assertRegex(copyright_text, r"(?m)^Files: \*\nCopyright: 2026 The Tobix authors\nLicense: MIT$")
                self.assertIn("\nLicense: MIT\n" + expected_text + "\n", copyright_text)
                docs = {p for p in contents(deb) if p.startswith("/usr/share/doc/%s/" % package) and not p.endswith("/")}
                self.assertEqual(docs, {"/usr/share/doc/%s/copyright" % package,
                                        "/usr/share/doc/%s/changelog.Debian.gz" % package})

    def test_one_version_in_the_package_and_its_programs(self):
        shown = run(self.unpacked("/usr/bin/tobix"), "--version", stdin=subprocess.DEVNULL)
        self.assertEqual(shown.returncode, 0, shown.stdout)
        version = re.fullmatch(r"tobix (\S+)\n", shown.stdout).group(1)
        for deb in self.debs.values():
            self.assertEqual(field(deb, "Version"), version + "-1")
        self.assertEqual(run(self.unpacked("/usr/bin/tobix-ovl"), "--version").stdout, "tobix-ovl %s\n" % version)
        for package in self.debs:
            changelog = run("zcat", self.unpacked("/usr/share/doc/%s/changelog.Debian.gz" % package)).stdout
            self.assertTrue(changelog.startswith("tobix (%s-1) " % version), changelog[:80])
            self.assertIn("\n -- %s  " % MAINTAINER, changelog)
        manual = run("zcat", self.unpacked("/usr/share/man/man1/tobix.1.gz")).stdout
        self.assertTrue(manual.startswith('.TH TOBIX 1 2026-12-22 "Tobix %s" ' % version), manual[:80])

    def test_lintian_reports_no_errors_and_no_warnings_to_mend(self):
        for package, deb in self.debs.items():
            with self.subTest(package=package):
                report = run("lintian", "-I", "-E", "--pedantic", "--tag-display-limit", "0", deb)
                sys.stderr.write("lintian %s:\n%s" % (os.path.basename(deb), report.stdout or "(nothing)\n"))
                findings = [line for line in report.stdout.splitlines()
                            if line.startswith("E:") or (line.startswith("W:") and
                                                         line.split()[2] not in UNMENDABLE_WARNINGS)]
                self.assertEqual(findings, [])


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
