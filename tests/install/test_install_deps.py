"""scripts/install-deps.sh's step for the browser tests' npm packages, with a
stand-in npm on the PATH that notes where it ran and what it was given:
started from the source tree and from elsewhere, with a build directory
named relative to the caller or absolute, the pinned set copied and npm run
there once, not again while the lock file is unchanged, and again after an
npm that failed. Skipped (77) when the machine lacks a tool the script
checks for, because then it would install packages or stop before the step.

    test_install_deps.py [unittest options]
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SCRIPT = os.path.join(SOURCE, "scripts", "install-deps.sh")
LOCK = os.path.join(SOURCE, "tests", "web", "package-lock.json")

# Notes its directory and arguments, then fails when told to.
FAKE_NPM = """#!/bin/sh
echo "$(pwd) $*" >> "$NPM_LOG"
[ -z "$NPM_FAIL" ] || exit 1
mkdir -p node_modules
"""


class NpmStep(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="tobix-deps-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        bin_dir = os.path.join(self.work, "bin")
        os.mkdir(bin_dir)
        npm = os.path.join(bin_dir, "npm")
        with open(npm, "w") as f:
            f.write(FAKE_NPM)
        os.chmod(npm, 0o755)
        self.log = os.path.join(self.work, "npm.log")
        self.env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""), NPM_LOG=self.log)
        self.env.pop("NPM_FAIL", None)
        self.elsewhere = os.path.join(self.work, "elsewhere")
        os.mkdir(self.elsewhere)

    def run_script(self, cwd, build_dir, fail=False):
        env = dict(self.env, TOBIX_BUILD_DIR=build_dir)
        if fail:
            env["NPM_FAIL"] = "1"
        return subprocess.run(["sh", SCRIPT, "test"], cwd=cwd, env=env, capture_output=True, text=True, timeout=120)

    def npm_runs(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            return [line.split(" ", 1) for line in f.read().splitlines()]

    def test_installs_into_the_build_directory_wherever_started(self):
        build_abs = os.path.join(self.work, "build-abs")
        # [where the script starts, TOBIX_BUILD_DIR as given, where web-test must be]
        cases = [
            [self.elsewhere, build_abs, os.path.join(build_abs, "web-test")],
            [self.elsewhere, "rel-build", os.path.join(self.elsewhere, "rel-build", "web-test")],
            [os.path.join(self.work), "elsewhere/other", os.path.join(self.elsewhere, "other", "web-test")],
        ]
        for cwd, given, web_test in cases:
            with self.subTest(cwd=cwd, build=given):
                if os.path.exists(self.log):
                    os.remove(self.log)
                done = self.run_script(cwd, given)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(self.npm_runs(), [[web_test, "ci --no-fund --no-audit --loglevel=error"]])
                for name in ("package.json", "package-lock.json"):
                    with open(os.path.join(SOURCE, "tests", "web", name), "rb") as a, \
                         open(os.path.join(web_test, name), "rb") as b:
                        self.assertEqual(a.read(), b.read(), name)
                self.assertTrue(os.path.isdir(os.path.join(web_test, "node_modules")))

    def test_runs_npm_again_only_for_a_changed_lock_or_after_a_failure(self):
        build = os.path.join(self.work, "b")
        web_test = os.path.join(build, "web-test")
        self.assertEqual(self.run_script(self.elsewhere, build).returncode, 0)
        self.assertEqual(self.run_script(self.elsewhere, build).returncode, 0)
        self.assertEqual(len(self.npm_runs()), 1, "npm ran again for the same lock file")
        with open(os.path.join(web_test, "package-lock.json"), "a") as f:
            f.write("\n")
        self.assertEqual(self.run_script(self.elsewhere, build).returncode, 0)
        self.assertEqual(len(self.npm_runs()), 2, "a changed lock file was not installed again")

        failing = os.path.join(self.work, "f")
        failed = self.run_script(self.elsewhere, failing, fail=True)
        self.assertNotEqual(failed.returncode, 0, "a failed npm reported as success")
        self.assertFalse(os.path.exists(os.path.join(failing, "web-test", "package-lock.json")))
        self.assertEqual(self.run_script(self.elsewhere, failing).returncode, 0)
        self.assertEqual(len(self.npm_runs()), 4, "the run after a failed npm did not try again")


def main():
    if not os.path.exists(LOCK):
        print("skipped: no pinned set of npm packages")
        return 77
    # With a tool missing the script would install packages (as root) or
    # stop before the npm step: nothing to see here then.
    checked = subprocess.run(["sh", SCRIPT, "--check", "test"], cwd=SOURCE, capture_output=True, text=True,
                             timeout=120)
    if checked.returncode != 0 or "missing" in checked.stderr or "not found" in checked.stderr:
        print("skipped: the machine lacks what the script checks for:\n" + checked.stderr)
        return 77
    result = unittest.main(argv=[sys.argv[0]] + sys.argv[1:], exit=False).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
