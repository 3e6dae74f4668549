"""The window host is a module the program loads only for a window.

A start in a terminal maps no window-system, audio or GL library; the module
carries none of the virtual PC's machine (it calls the program's through the
table the program binds);
the program finds the module beside itself or in its library directory and,
without it, says so for --display=window and fails as with no screen when
it has no terminal either.
"""

import os
import shutil
import subprocess
import tempfile
import unittest

import tobix_tmux as tt

BINARY = None
MODULE = "tobix-window.so"
MENU_TITLE = "Головне меню"
NO_SCREEN = "Текущий видеорежим не поддерживается..."
# Libraries of window systems, sound and GL, by the start of their names.
FOREIGN = ("libSDL2", "libX11", "libxcb", "libwayland", "libasound", "libpulse", "libGL", "libEGL", "libvulkan",
           "libdrm")


def module_path():
    return os.path.join(os.path.dirname(os.path.realpath(BINARY)), MODULE)


def built_in_module():
    """The module in the library directory the build was configured for,
    which the program looks in last, read from the build's CMake cache; None
    when there is none there (or no cache to tell)."""
    cache = os.path.join(os.path.dirname(os.path.realpath(BINARY)), "CMakeCache.txt")
    values = {}
    try:
        with open(cache) as f:
            for line in f:
                name, _, value = line.rstrip("\n").partition("=")
                values[name.split(":")[0]] = value
    except OSError:
        return None
    libdir = values.get("CMAKE_INSTALL_LIBDIR", "lib")
    if not os.path.isabs(libdir):
        libdir = os.path.join(values.get("CMAKE_INSTALL_PREFIX", "/usr/local"), libdir)
    path = os.path.join(libdir, "tobix", MODULE)
    return path if os.path.exists(path) else None


def clean_env():
    """No display to open a window on."""
    env = dict(os.environ, LC_ALL="C.UTF-8", TERM="xterm-256color")
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
        env.pop(name, None)
    return env


def run(program, *arguments):
    return subprocess.run([program, *arguments], stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          start_new_session=True, env=clean_env(), timeout=20)


class WindowModule(unittest.TestCase):
    def setUp(self):
        if not os.path.exists(module_path()):
            self.skipTest("this build has no window module (SDL2 was missing when it was built)")

    def test_terminal_start_maps_no_window_system(self):
        with tt.Session(BINARY, term="xterm-256color") as s:
            s.wait_for_text(MENU_TITLE)
            with open("/proc/%d/maps" % s.program_pid()) as maps:
                mapped = {line.split()[-1] for line in maps if len(line.split()) >= 6}
            names = {os.path.basename(path) for path in mapped}
            foreign = sorted(name for name in names if name.startswith(FOREIGN) or name == MODULE)
            self.assertEqual(foreign, [], "mapped at the main menu")
            s.send_keys("Escape")
            self.assertEqual(s.wait_exit(), 0)

    def test_module_has_no_machine_of_its_own(self):
        if not shutil.which("nm"):
            self.skipTest("nm is not installed")

        def symbols(path, *options):
            return subprocess.run(["nm", "-C", *options, path], capture_output=True, text=True,
                                  check=True).stdout.splitlines()

        # No machine state: the machine calls it makes go to the program's
        # machine through the table the program binds, and are its own
        # (local) symbols, not the program's.
        defined = symbols(module_path(), "--defined-only")
        state = [line for line in defined if any(name in line for name in ("pc::Current()", "pc::SetCurrent",
                                                                           "g_current"))]
        self.assertEqual(state, [])
        calls = [line for line in defined if "pc::Machine::" in line]
        self.assertTrue(calls, "the module calls no machine")
        self.assertEqual([line for line in calls if line.split()[1] != "t"], [], "exported machine calls")
        # Everything else it uses is its own or a system library's; the
        # program exports nothing of the virtual PC.
        self.assertEqual([line for line in symbols(module_path(), "-u") if "pc::" in line], [])
        self.assertEqual([line for line in symbols(os.path.realpath(BINARY), "-D", "--defined-only")
                          if "pc::" in line], [])

    def test_where_the_module_is_found(self):
        # Each layout: where the module goes, relative to a tree with the
        # program in bin/; None for no module at all.
        cases = [
            ("beside the program", "bin/" + MODULE),
            ("in the library directory", "lib/tobix/" + MODULE),
            ("not installed", None),
        ]
        installed = built_in_module()
        for name, place in cases:
            with self.subTest(name), tempfile.TemporaryDirectory(prefix="tobix-module-") as tree:
                if place is None and installed:
                    # The build's own prefix has one (make install ran):
                    # a tree without a module still finds that.
                    self.skipTest(f"a module is installed at {installed}, which the program finds")
                os.makedirs(os.path.join(tree, "bin"))
                program = os.path.join(tree, "bin", "tobix")
                shutil.copy2(BINARY, program)
                if place:
                    os.makedirs(os.path.dirname(os.path.join(tree, place)), exist_ok=True)
                    shutil.copy2(module_path(), os.path.join(tree, place))
                # Started through a link from elsewhere: the program's real
                # place counts.
                link = os.path.join(tree, "tobix-link")
                os.symlink(program, link)
                result = run(link, "--display=window", "--version")
                if place:
                    # Loaded, and no window can be opened: what needs no
                    # screen still runs; a start that needs it says why.
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertTrue(result.stdout.startswith("tobix "), result.stdout)
                    listing = run(link, "--display=window", "/dic")
                    self.assertEqual(listing.returncode, 0, listing.stderr)
                    self.assertIn("apple", listing.stdout)
                    started = run(link, "--display=window")
                    self.assertEqual(started.returncode, 1)
                    self.assertIn(NO_SCREEN, started.stderr)
                    self.assertIn("no window can be opened", started.stderr)
                else:
                    self.assertEqual(result.returncode, 2)
                    self.assertEqual(result.stdout, "")
                    self.assertIn("window host cannot be loaded", result.stderr)
                    self.assertIn(MODULE + " is not installed", result.stderr)
                    # Neither a terminal nor a window: as with no screen.
                    alone = run(link)
                    self.assertEqual(alone.returncode, 1)
                    self.assertIn(NO_SCREEN, alone.stderr)

    def test_a_damaged_or_foreign_module_is_refused_before_loading(self):
        with open(module_path(), "rb") as f:
            whole = f.read()
        at = whole.find(b"tobix-window ")
        self.assertGreater(at, 0, "the module carries no identity")
        foreign = bytearray(whole)
        foreign[at + len(b"tobix-window ")] ^= 1  # one character of the interface's hash
        # (name, what is put where the module goes, what the refusal says)
        cases = [(f"cut to {size} bytes", whole[:size], f"is damaged or cut short ({size} bytes)")
                 for size in (600, 4096, 20000, len(whole) // 2, len(whole) - 1)]
        cases += [
            ("not an ELF file", b"#!/bin/sh\n" * 100, "is not a shared object"),
            ("a named pipe", None, "is not a regular file"),
            ("from another build", bytes(foreign), "is from another build of the program"),
        ]
        for name, content, says in cases:
            with self.subTest(name), tempfile.TemporaryDirectory(prefix="tobix-module-") as tree:
                program = os.path.join(tree, "tobix")
                shutil.copy2(BINARY, program)
                placed = os.path.join(tree, MODULE)
                if content is None:
                    os.mkfifo(placed)
                else:
                    with open(placed, "wb") as f:
                        f.write(content)
                # Asked for, and as the desktop launcher starts it (no terminal, a display named).
                for arguments, env, status in ((["--display=window"], clean_env(), 2),
                                               ([], dict(clean_env(), DISPLAY=":77"), 1)):
                    result = subprocess.run([program, *arguments], stdin=subprocess.DEVNULL, capture_output=True,
                                            text=True, start_new_session=True, env=env, timeout=20)
                    self.assertEqual(result.returncode, status, result.stderr)
                    self.assertIn(placed + " " + says, result.stderr)
                    self.assertIn("window host cannot be loaded" if status == 2 else "no window can be opened",
                                  result.stderr)
                # What needs no screen never loads it.
                listing = subprocess.run([program, "/dic"], stdin=subprocess.DEVNULL, capture_output=True,
                                         text=True, start_new_session=True, env=dict(clean_env(), DISPLAY=":77"),
                                         timeout=20)
                self.assertEqual(listing.returncode, 0, listing.stderr)
                self.assertIn("apple", listing.stdout)


if __name__ == "__main__":
    BINARY = tt.binary_from_argv()
    unittest.main()
