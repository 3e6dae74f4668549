"""Runs tobix on a pseudo-terminal of its own, for the end-to-end tests that
need the raw output or the terminal's modes rather than a screen.

The program is a session leader with the pty's slave side as its
controlling terminal and its standard streams; the test holds the master
side. A thread reads the output into `output` until `stop_reading()`, which
lets the terminal stop taking output, as a frozen ssh session does.

    with PtyRun(binary) as run:
        run.wait_for(MENU_TITLE)
        run.signal(signal.SIGUSR1)
        assert run.wait() == -signal.SIGUSR1
        assert run.modes() == run.modes_before
"""

import fcntl
import os
import resource
import select
import signal
import struct
import subprocess
import termios
import threading
import time

MENU_TITLE = "Головне меню".encode()

# What the host sends for xterm-256color (its terminfo entry's strings).
MOUSE_ON = b"\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h"
MOUSE_OFF = b"\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l"
ALTERNATE_ON = b"\x1b[?1049h\x1b[22;0;0t"
ALTERNATE_OFF = b"\x1b[?1049l\x1b[23;0;0t"
# xterm's modifyOtherKeys, asked for to tell Ctrl+Enter from Enter.
KEYS_ON = b"\x1b[>4;1m"
KEYS_OFF = b"\x1b[>4m"


def _no_core():
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)


def _no_core_nor_stderr():
    _no_core()
    os.close(2)


class PtyRun:
    def __init__(self, binary, args=(), term="xterm-256color", env=None, lines=25, columns=80, stderr_closed=False):
        self.master, self.slave = os.openpty()
        self.resize(lines, columns)
        self.modes_before = termios.tcgetattr(self.slave)
        variables = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", TERM=term)
        for name in ("COLORTERM", "ESCDELAY"):
            variables.pop(name, None)
        variables.update(env or {})
        self.output = bytearray()
        self._lock = threading.Lock()
        self._reading = True
        self._done = False
        self.proc = subprocess.Popen([binary] + list(args), stdin=self.slave, stdout=self.slave, stderr=self.slave,
                                     env={k: v for k, v in variables.items() if v is not None},
                                     start_new_session=True, close_fds=True,
                                     preexec_fn=_no_core_nor_stderr if stderr_closed else _no_core)
        self._thread = threading.Thread(target=self._read, daemon=True)
        self._thread.start()

    def _read(self):
        while not self._done:
            if not self._reading:
                time.sleep(0.01)
                continue
            ready, _, _ = select.select([self.master], [], [], 0.05)
            if not ready:
                continue
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return
            if not data:
                return
            with self._lock:
                self.output += data

    def data(self):
        with self._lock:
            return bytes(self.output)

    def wait_for(self, needle, timeout=10.0, start=0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if needle in self.data()[start:]:
                return
            time.sleep(0.01)
        raise AssertionError("timed out waiting for %r; the output ends %r" % (needle, self.data()[-300:]))

    def wait_quiet(self, quiet=0.2, timeout=10.0):
        deadline = time.monotonic() + timeout
        size, since = len(self.data()), time.monotonic()
        while time.monotonic() - since < quiet:
            if time.monotonic() > deadline:
                raise AssertionError("the output kept coming")
            time.sleep(0.02)
            if len(self.data()) != size:
                size, since = len(self.data()), time.monotonic()

    def write(self, data):
        os.write(self.master, data)

    def resize(self, lines, columns):
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", lines, columns, 0, 0))

    def stop_reading(self):
        self._reading = False

    def pending_output(self):
        """Bytes written by the program that nobody has read yet."""
        return struct.unpack("i", fcntl.ioctl(self.master, termios.FIONREAD, b"\0\0\0\0"))[0]

    def signal(self, sig):
        os.kill(self.proc.pid, sig)

    def wait(self, timeout=10.0):
        """The return code (-n for death by signal n)."""
        return self.proc.wait(timeout)

    def modes(self):
        return termios.tcgetattr(self.slave)

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self._done = True
        self._thread.join(1)
        os.close(self.master)
        os.close(self.slave)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
