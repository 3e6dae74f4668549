#!/usr/bin/env python3
"""The window host in a real X server (Xvfb, SDL's x11 driver).

Starts the program with --display=window and no controlling terminal,
presses keys into its window with xdotool (XTEST), and compares screenshots
of the window (xwd) with the renderer's own frames, which the program writes
as PNG files on Print Screen when TOBIX_SCREENSHOT is set. Resizes the window
to check the whole-multiple scaling with bars, moves the pointer to check
the text pointer's cell, clicks menu items as xdotool does (press and
release at once), resizes the window far beyond the screen to see the
program's memory stay bounded, covers the window with another and takes
it away to see what was hidden drawn again, measures the program's CPU and
wake-ups while it waits at practice's answer line with the cursor
blinking, and closes the window as a desktop does (WM_DELETE_WINDOW) to
see the program end with status 0,
also through a proxy that hands the X server the events sent to the
program's window late (as a loaded server may take them after the window is
gone), and ends it with SIGTERM and SIGINT. Before that, an X server that takes
connections and never answers: what needs no screen runs at once, a window
is given up within a bounded wait, and a signal ends that wait. After it, a
screen of 16 bits a pixel shows the frame in that screen's levels.

Usage: test_window_host.py PATH-TO-TOBIX. Exits 77 (skipped) when Xvfb,
xdotool, xwd or the window host itself are missing.
"""

import ctypes
import ctypes.util
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import zlib

import x_proxy

SKIP = 77
FRAME_WIDTH, FRAME_HEIGHT = 640, 400
SCREEN_WIDTH, SCREEN_HEIGHT = 1600, 1000
MENU_ROWS = (12, 14, 16, 18, 20)  # the main menu's five items (0-based screen rows)
CLICKS = 20
HUGE = 10000                      # a window size far beyond the screen
MEMORY_LIMIT_KB = 64 * 1024       # peak memory the program may reach even so
IDLE_SECONDS = 10
IDLE_CPU_LIMIT = 0.3              # per cent of a core at the answer line
BLINK_CHANGE_S = 0.267            # the cursor's blink: a change this often
WAKEUPS_PER_CHANGE_LIMIT = 1.5    # one is the timer's; two when each change waits for the X server


def skip(why):
    print(f"SKIPPED: {why}")
    sys.exit(SKIP)


def fail(why):
    print(f"FAIL: {why}")
    sys.exit(1)


# --- Images: (width, height, bytes of RGB rows).

def read_png(path):
    """An 8-bit RGB PNG without interlacing, as the program writes them."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(f"{path} is not a PNG file")
    pos, idat, width = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if (depth, colour, interlace) != (8, 2, 0):
                fail(f"{path}: not 8-bit RGB without interlacing")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3
    out = bytearray(stride * height)
    previous = bytearray(stride)
    for y in range(height):
        line_start = y * (stride + 1)
        kind = raw[line_start]
        line = bytearray(raw[line_start + 1:line_start + 1 + stride])
        if kind == 1:
            for i in range(3, stride):
                line[i] = (line[i] + line[i - 3]) & 0xFF
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + previous[i]) & 0xFF
        elif kind == 3:
            for i in range(stride):
                left = line[i - 3] if i >= 3 else 0
                line[i] = (line[i] + ((left + previous[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                a = line[i - 3] if i >= 3 else 0
                b = previous[i]
                c = previous[i - 3] if i >= 3 else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
        out[y * stride:(y + 1) * stride] = line
        previous = line
    return width, height, bytes(out)


def read_xwd(path):
    """A TrueColor ZPixmap dump of a window, as xwd writes it (16 or 32 bits
    a pixel), each channel as the 8-bit level it stands for: a channel of
    fewer bits has its low bits 0."""
    data = open(path, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    (header_size, _version, pixmap_format, _depth, width, height, _xoffset, byte_order, _unit, _bit_order,
     _pad, bits_per_pixel, bytes_per_line, _visual, red_mask, green_mask, blue_mask, _bits_per_rgb,
     _colormap_entries, ncolors) = fields[:20]
    if pixmap_format != 2 or bits_per_pixel not in (16, 32):
        fail(f"{path}: a {bits_per_pixel}-bit format {pixmap_format} dump, not 16- or 32-bit ZPixmap")
    pixels = data[header_size + ncolors * 12:]
    order = "<" if byte_order == 0 else ">"
    unit = "I" if bits_per_pixel == 32 else "H"

    def shift_of(mask):
        return (mask & -mask).bit_length() - 1

    masks = (red_mask, green_mask, blue_mask)
    shifts = [shift_of(m) for m in masks]
    widen = [8 - bin(m).count("1") for m in masks]
    out = bytearray(width * height * 3)
    for y in range(height):
        row = struct.unpack_from(f"{order}{width}{unit}", pixels, y * bytes_per_line)
        base = y * width * 3
        for x, value in enumerate(row):
            for c in range(3):
                out[base + 3 * x + c] = ((value & masks[c]) >> shifts[c]) << widen[c]
    return width, height, bytes(out)


def coarsened(image, bits):
    """The image as a screen of (red, green, blue) bits a channel shows it:
    the low bits of each 8-bit level dropped."""
    width, height, data = image
    keep = [(0xFF << (8 - b)) & 0xFF for b in bits]
    return width, height, bytes(v & keep[i % 3] for i, v in enumerate(data))


def pixel(image, x, y):
    width, _, data = image
    i = (y * width + x) * 3
    return tuple(data[i:i + 3])


def placement(window_width, window_height, frame_width, frame_height):
    """Where the window host puts the frame: whole multiples, centred."""
    scale = min(window_width // frame_width, window_height // frame_height)
    if scale < 1:
        fail(f"window {window_width}x{window_height} is smaller than the frame")
    return ((window_width - frame_width * scale) // 2, (window_height - frame_height * scale) // 2, scale)


def compare_window_with_frame(window, frame, what):
    """Every frame pixel must fill its scale x scale block of the window, and
    the bars around must be black."""
    ww, wh, _ = window
    fw, fh, _ = frame
    left, top, scale = placement(ww, wh, fw, fh)
    for y in range(fh):
        for x in range(fw):
            want = pixel(frame, x, y)
            for dy in {0, scale - 1}:
                for dx in {0, scale - 1}:
                    got = pixel(window, left + x * scale + dx, top + y * scale + dy)
                    if got != want:
                        fail(f"{what}: window pixel {left + x * scale + dx},{top + y * scale + dy} is {got}, "
                             f"but the frame's pixel {x},{y} is {want}")
    for (x, y) in [(0, 0), (ww - 1, wh - 1), (left - 1, top + 5), (left + 5, top - 1)]:
        if 0 <= x < ww and 0 <= y < wh and not (left <= x < left + fw * scale and top <= y < top + fh * scale):
            if pixel(window, x, y) != (0, 0, 0):
                fail(f"{what}: the bar at {x},{y} is {pixel(window, x, y)}, not black")
    print(f"ok: {what}: the {ww}x{wh} window shows the frame at scale {scale} from {left},{top}")
    return left, top, scale


def highlighted_item_row(frame):
    """The menu row whose bar is lit: the one item row whose background, at
    column 30 (inside every bar, away from where the tests point), differs
    from the others'."""
    colours = {row: pixel(frame, 30 * 8, row * 16) for row in MENU_ROWS}
    odd = [row for row, colour in colours.items() if list(colours.values()).count(colour) == 1]
    return odd[0] if len(odd) == 1 and len(set(colours.values())) == 2 else None


def proc_status(pid, field):
    """A field of /proc/PID/status in kB."""
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    fail(f"/proc/{pid}/status has no {field}")


def cpu_seconds(pid):
    """Time on a CPU so far, from /proc/PID/schedstat (nanoseconds)."""
    with open(f"/proc/{pid}/schedstat") as schedstat:
        return int(schedstat.read().split()[0]) / 1e9


def wakeups(pid):
    """Times the program's main thread was put on a CPU so far
    (/proc/PID/task/PID/schedstat)."""
    with open(f"/proc/{pid}/task/{pid}/schedstat") as schedstat:
        return int(schedstat.read().split()[2])


def differing_cells(a, b):
    """The text cells (column, row) in which two frames differ."""
    cells = set()
    width, height, _ = a
    for y in range(height):
        for x in range(width):
            if pixel(a, x, y) != pixel(b, x, y):
                cells.add((x // 8, y // 16))
    return cells


# --- The X server and the program.

def xlib():
    """The calls of libX11 the tests make, typed for ctypes."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XCreateSimpleWindow.restype = ctypes.c_ulong
    x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                        ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
    x11.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11


class Session:
    def __init__(self, program, workdir):
        self.program = program
        self.workdir = workdir
        self.frame_path = os.path.join(workdir, "frame.png")
        self.xvfb = None
        self.tobix = None
        self.display = None
        self.window = None

    def start_xvfb(self, depth=24):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x{depth}",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.time() + 20
        while not number.endswith(b"\n") and time.time() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip():
            fail("Xvfb did not start")
        self.display = ":" + number.decode().strip()

    def env(self):
        env = dict(os.environ)
        env.update(DISPLAY=self.display, SDL_VIDEODRIVER="x11", TOBIX_SCREENSHOT=self.frame_path)
        env.pop("WAYLAND_DISPLAY", None)
        return env

    def xdotool(self, *arguments, check=True):
        result = subprocess.run(["xdotool", *arguments], env=self.env(), capture_output=True, text=True,
                                timeout=30)
        if check and result.returncode != 0:
            fail(f"xdotool {' '.join(arguments)}: {result.stderr.strip()}")
        return result.stdout.strip()

    def start_program(self, arguments=("--display=window",)):
        # A new session: no controlling terminal, as from a desktop launcher.
        self.tobix = subprocess.Popen([self.program, *arguments], cwd=self.workdir, env=self.env(),
                                      stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                      start_new_session=True)
        deadline = time.time() + 20
        while time.time() < deadline:
            if self.tobix.poll() is not None:
                fail(f"the program ended with status {self.tobix.returncode} before its window opened: "
                     f"{self.tobix.stderr.read().decode(errors='replace')}")
            found = self.xdotool("search", "--pid", str(self.tobix.pid), check=False)
            if found:
                self.window = found.split()[0]
                return
            time.sleep(0.1)
        fail("the program's window did not appear")

    def window_size(self):
        shell = self.xdotool("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in shell.splitlines() if "=" in line)
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def settle(self):
        time.sleep(0.7)  # the program's animations and the X server catch up

    def shot(self, what):
        """The renderer's frame and the window's pixels, once the screen has
        stopped changing (the program animates its windows)."""
        previous = None
        for _ in range(20):
            frame, window = self.one_shot(what)
            if frame == previous:
                return frame, window
            previous = frame
            time.sleep(0.2)
        fail(f"{what}: the screen did not settle")

    def one_shot(self, what):
        """The renderer's frame and the window's pixels, taken together."""
        if os.path.exists(self.frame_path):
            os.remove(self.frame_path)
        self.xdotool("key", "--clearmodifiers", "Print")
        deadline = time.time() + 10
        while not os.path.exists(self.frame_path):
            if time.time() > deadline:
                fail(f"{what}: Print Screen wrote no frame to {self.frame_path}")
            time.sleep(0.05)
        frame = read_png(self.frame_path)
        dump = os.path.join(self.workdir, "window.xwd")
        subprocess.run(["xwd", "-id", self.window, "-silent", "-out", dump], env=self.env(), check=True, timeout=30)
        window = read_xwd(dump)
        return frame, window

    def cover(self, x, y, width, height, seconds=0.3):
        """Another window over part of the screen for a while, then gone:
        the windows under it are sent Expose for what it hid. Its colour
        (magenta) is not one the frame has."""
        x11 = xlib()
        display = x11.XOpenDisplay(self.display.encode())
        if not display:
            fail("cannot connect to the X server to cover the window")
        root = x11.XDefaultRootWindow(display)
        cover = x11.XCreateSimpleWindow(display, root, x, y, width, height, 0, 0, 0xFF00FF)
        x11.XMapRaised(display, cover)
        x11.XSync(display, 0)
        time.sleep(seconds)
        x11.XDestroyWindow(display, cover)
        x11.XSync(display, 0)
        x11.XCloseDisplay(display)

    def close_window(self):
        """WM_DELETE_WINDOW, as a window manager sends for the close button."""
        x11 = xlib()

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                        ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                        ("data", ctypes.c_long * 5)]

        class Event(ctypes.Union):
            _fields_ = [("message", ClientMessage), ("pad", ctypes.c_long * 24)]

        display = x11.XOpenDisplay(self.display.encode())
        if not display:
            fail("cannot connect to the X server to close the window")
        event = Event()
        event.message.type = 33  # ClientMessage
        event.message.window = int(self.window)
        event.message.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.message.format = 32
        event.message.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.message.data[1] = 0  # CurrentTime
        x11.XSendEvent(display, int(self.window), 0, 0, ctypes.byref(event))
        x11.XFlush(display)
        x11.XCloseDisplay(display)

    def stop(self):
        for process in (self.tobix, self.xvfb):
            if process and process.poll() is None:
                process.kill()
                process.wait()


def main():
    if len(sys.argv) != 2:
        print("usage: test_window_host.py PATH-TO-TOBIX")
        return 2
    program = os.path.abspath(sys.argv[1])
    for tool in ("Xvfb", "xdotool", "xwd"):
        if not shutil.which(tool):
            skip(f"{tool} is not installed (Debian: xvfb, xdotool, x11-apps)")

    with tempfile.TemporaryDirectory(prefix="tobix-window-") as workdir:
        session = Session(program, workdir)
        try:
            session.start_xvfb()
            probe = subprocess.run([program, "--display=window", "--version"], env=session.env(),
                                   stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=30)
            if probe.returncode != 0 and "built without SDL2" in probe.stderr:
                skip("this build has no window host (SDL2 was missing when it was built)")
            check_silent_x_server(program, workdir)
            run(session)
        finally:
            session.stop()
        check_16_bit_screen(program, workdir)
    return 0


def run(session):
    session.start_program()
    width, height = session.window_size()
    left, top, scale = placement(width, height, FRAME_WIDTH, FRAME_HEIGHT)
    # The window opens at twice the frame's size: the largest multiple that
    # leaves a tenth of the 1600x1000 screen free.
    if scale != 2:
        fail(f"the window opened at {width}x{height}, not at twice the frame's size")
    # The pointer on a cell of the frame, away from the menu: cell 2,2.
    session.xdotool("mousemove", "--window", session.window, str(left + (2 * 8 + 4) * scale),
                    str(top + (2 * 16 + 8) * scale))
    session.settle()

    menu, window = session.shot("main menu")
    compare_window_with_frame(window, menu, "main menu")

    # A key into the window moves the menu's highlight bar.
    session.xdotool("key", "--clearmodifiers", "Down")
    session.settle()
    moved, window = session.shot("after Down")
    compare_window_with_frame(window, moved, "after Down")
    changed_rows = sorted({row for (_, row) in differing_cells(menu, moved)})
    if changed_rows != [12, 14]:
        fail(f"Down changed rows {changed_rows} of the screen, not the bars of items 1 and 2 (rows 12 and 14)")
    print("ok: Down moved the highlight from item 1 to item 2")

    # A smaller window shows the frame at its own size, centred, with bars.
    session.xdotool("windowsize", session.window, "700", "450")
    session.settle()
    if session.window_size() != (700, 450):
        fail(f"the window did not take the size 700x450 but {session.window_size()}")
    # The mouse moves the text pointer to the cell under it: from 2,2 to 40,20.
    left, top, scale = placement(700, 450, FRAME_WIDTH, FRAME_HEIGHT)
    session.xdotool("mousemove", "--window", session.window, str(left + (40 * 8 + 3) * scale),
                    str(top + (20 * 16 + 9) * scale))
    session.settle()
    pointed, window = session.shot("resized, pointer moved")
    compare_window_with_frame(window, pointed, "resized, pointer moved")
    changed = differing_cells(moved, pointed)
    if changed != {(2, 2), (40, 20)}:
        fail(f"moving the pointer changed cells {sorted(changed)}, not 2,2 and 40,20")
    print("ok: the text pointer followed the mouse from cell 2,2 to cell 40,20")

    check_clicks(session, left, top, scale)
    check_huge_window(session)
    check_expose(session)
    check_idle_at_answer_line(session)

    session.close_window()
    try:
        status = session.tobix.wait(timeout=20)
    except subprocess.TimeoutExpired:
        fail("the program did not end after its window was closed")
    errors = session.tobix.stderr.read().decode(errors="replace").strip()
    if status != 0:
        fail(f"closing the window ended the program with status {status}: {errors}")
    print("ok: closing the window ended the program with status 0")

    # Started as a desktop launcher starts it, without a terminal and with
    # no --display: the window (the module loaded for it).
    session.start_program(arguments=())
    session.close_window()
    try:
        status = session.tobix.wait(timeout=20)
    except subprocess.TimeoutExpired:
        fail("the program started without a terminal did not end after its window was closed")
    if status != 0:
        errors = session.tobix.stderr.read().decode(errors="replace").strip()
        fail(f"the program started without a terminal ended with status {status}: {errors}")
    print("ok: without a terminal the program opened its window")

    check_close_with_late_events(session)
    check_signals(session)


def check_clicks(session, left, top, scale):
    """Clicks whose press and release arrive together, as xdotool makes
    them: each moves the menu's bar to the item clicked. Never the item the
    bar is on, which a click would choose."""
    frame, _ = session.shot("before the clicks")
    current = highlighted_item_row(frame)
    if current is None:
        fail("no menu item is highlighted before the clicks")
    registered, missed = 0, []
    for n in range(CLICKS):
        # One, two or three items on from the bar, round the menu.
        row = MENU_ROWS[(MENU_ROWS.index(current) + 1 + n % 3) % len(MENU_ROWS)]
        x, y = left + (40 * 8 + 4) * scale, top + (row * 16 + 8) * scale
        session.xdotool("mousemove", "--window", session.window, str(x), str(y), "click", "1")
        for _ in range(20):
            time.sleep(0.05)
            frame, _ = session.one_shot(f"click {n + 1}")
            if highlighted_item_row(frame) == row:
                break
        got = highlighted_item_row(frame)
        if got == row:
            registered += 1
        else:
            missed.append((n + 1, row, got))
        current = got if got is not None else current
    if missed:
        fail(f"{registered} of {CLICKS} clicks registered; missed (click, row, bar on): {missed}")
    print(f"ok: {registered} of {CLICKS} clicks registered")


def check_huge_window(session):
    """A window made far larger than the screen: the program's memory stays
    bounded, and it still shows the frame."""
    session.xdotool("windowsize", session.window, str(HUGE), str(HUGE))
    session.settle()
    peak = proc_status(session.tobix.pid, "VmHWM")
    width, height = session.window_size()
    if peak > MEMORY_LIMIT_KB:
        fail(f"a {HUGE}x{HUGE} window took the program's peak memory to {peak} kB")
    if width > SCREEN_WIDTH or height > SCREEN_HEIGHT:
        fail(f"the window stayed at {width}x{height}, beyond the {SCREEN_WIDTH}x{SCREEN_HEIGHT} screen")
    # At the screen's corner, so that the whole window can be read back.
    session.xdotool("windowmove", session.window, "0", "0")
    session.settle()
    frame, window = session.shot("after a huge resize")
    compare_window_with_frame(window, frame, "after a huge resize")
    print(f"ok: resized to {HUGE}x{HUGE}, the window is {width}x{height} and peak memory {peak} kB")


def check_expose(session):
    """What another window hid is drawn again when it goes: a part of the
    frame, the bars, all of the window. The window is at the screen's
    corner (check_huge_window), at the screen's size."""
    width, height = session.window_size()
    cases = [
        ("a part of the frame", 500, 300, 400, 250),
        ("a bar and the frame's edge", 0, 0, 300, 200),
        ("all of the window", 0, 0, width, height),
    ]
    for what, x, y, w, h in cases:
        session.cover(x, y, w, h)
        session.settle()
        frame, window = session.shot(f"uncovered: {what}")
        compare_window_with_frame(window, frame, f"uncovered: {what}")


def check_16_bit_screen(program, workdir):
    """A screen of 16 bits a pixel (5, 6 and 5 for red, green and blue):
    the window shows the frame in the levels those bits have."""
    session = Session(program, workdir)
    try:
        session.start_xvfb(depth=16)
        session.start_program()
        session.settle()
        frame, window = session.shot("main menu, 16-bit screen")
        compare_window_with_frame(window, coarsened(frame, (5, 6, 5)), "main menu, 16-bit screen")
    finally:
        session.stop()


def check_silent_x_server(program, workdir):
    """An X server that takes connections and never answers (a listening
    socket that nobody accepts on): what needs no screen runs at once, a
    window is given up within a bounded wait, and SIGTERM ends the wait."""
    os.makedirs("/tmp/.X11-unix", exist_ok=True)
    server = socket.socket(socket.AF_UNIX)
    # The first free display number; another run may take one between the
    # look and the bind.
    for number in range(150, 250):
        path = f"/tmp/.X11-unix/X{number}"
        try:
            server.bind(path)
            break
        except OSError:
            continue
    else:
        fail("no free display number for the silent X server")
    server.listen(64)
    env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    env.update(DISPLAY=f":{number}", LC_ALL="C.UTF-8")
    try:
        # (arguments, status, what standard output or error holds, seconds it may take)
        cases = [
            (["/dic"], 0, "apple", 3),
            (["/?"], 0, "/dic", 3),
            (["--help"], 0, "--display", 3),
            (["--version"], 0, "tobix ", 3),
            (["--display=window", "/dic"], 0, "apple", 3),
            (["--display=window"], 1, "did not answer", 10),
            ([], 1, "did not answer", 10),
        ]
        for arguments, status, says, seconds in cases:
            start = time.monotonic()
            try:
                result = subprocess.run([program, *arguments], cwd=workdir, env=env, stdin=subprocess.DEVNULL,
                                        capture_output=True, text=True, start_new_session=True, timeout=30)
            except subprocess.TimeoutExpired:
                fail(f"with an X server that does not answer, tobix {' '.join(arguments)} hung")
            took = time.monotonic() - start
            if result.returncode != status or says not in result.stdout + result.stderr or took > seconds:
                fail(f"with an X server that does not answer, tobix {' '.join(arguments)} ended with status "
                     f"{result.returncode} after {took:.1f} s (wanted {status} within {seconds} s, "
                     f"saying {says!r}): {result.stderr.strip()}")
        print("ok: an X server that does not answer: the listing, usage, help and version at once; "
              "the window given up with a message")
        # A signal ends the program while it waits for that server.
        for signal_number, name in ((signal.SIGTERM, "SIGTERM"), (signal.SIGINT, "SIGINT")):
            waiting = subprocess.Popen([program, "--display=window"], cwd=workdir, env=env,
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL, start_new_session=True)
            time.sleep(1)
            waiting.send_signal(signal_number)
            try:
                status = waiting.wait(timeout=3)
            except subprocess.TimeoutExpired:
                waiting.kill()
                waiting.wait()
                fail(f"{name} did not end the program waiting for the X server")
            if status != -signal_number:
                fail(f"{name} ended the program waiting for the X server with status {status}")
        print("ok: SIGTERM and SIGINT end the program while it waits for the X server")
    finally:
        server.close()
        os.unlink(path)


class LateEventsProxy(x_proxy.XProxy):
    """A way to the X server that hands it each client's SendEvent
    requests to a window of a client (not a root) LATE_SECONDS late, and
    all the client sends after them in order: as a loaded server may
    carry out another connection's requests first."""

    LATE_SECONDS = 0.5
    CLIENT_WINDOWS = 0x200000  # the first client's resource ids; the server's own are below

    def __init__(self, display):
        self.late = 0
        super().__init__(display, on_request=self.hold_send_event)

    def hold_send_event(self, _when, request):
        if request.code != x_proxy.SEND_EVENT or (request.field("I", 4) or 0) < self.CLIENT_WINDOWS:
            return 0
        self.late += 1
        return self.LATE_SECONDS


def check_close_with_late_events(session):
    """Closing the window while the X server takes messages sent to the
    program's window late (after the window is gone): the program still
    ends with status 0, not killed by Xlib for a request that failed."""
    proxy = LateEventsProxy(session.display)
    real_display = session.display
    try:
        # The program talks to the server through the proxy; the test's
        # own requests go straight to it.
        session.display = proxy.display
        session.tobix = subprocess.Popen([session.program, "--display=window"], cwd=session.workdir,
                                         env=session.env(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                         stderr=subprocess.PIPE, start_new_session=True)
        session.display = real_display
        deadline = time.time() + 20
        while not session.xdotool("search", "--pid", str(session.tobix.pid), check=False):
            if session.tobix.poll() is not None or time.time() > deadline:
                fail("through the proxy the program's window did not appear")
            time.sleep(0.1)
        session.window = session.xdotool("search", "--pid", str(session.tobix.pid)).split()[0]
        # Input for the program to wait on and read, then the close.
        session.settle()
        session.xdotool("mousemove", "--window", session.window, "10", "10")
        session.xdotool("key", "--clearmodifiers", "Down")
        session.settle()
        session.close_window()
        try:
            status = session.tobix.wait(timeout=20)
        except subprocess.TimeoutExpired:
            fail("through the proxy the program did not end after its window was closed")
        if status != 0:
            errors = session.tobix.stderr.read().decode(errors="replace").strip()
            fail(f"with messages to its window taken late, closing the window ended the program with status "
                 f"{status}: {errors}")
        print(f"ok: with messages to its window taken late ({proxy.late} of them), closing the window ended the "
              f"program with status 0")
    finally:
        session.display = real_display
        proxy.close()


def check_signals(session):
    """SIGTERM and SIGINT end a window run as they end a terminal run: as
    that signal (a shell shows 143 and 130), not as a quit event."""
    for signal_number, name in ((signal.SIGTERM, "SIGTERM"), (signal.SIGINT, "SIGINT")):
        session.start_program()
        session.settle()
        session.tobix.send_signal(signal_number)
        try:
            status = session.tobix.wait(timeout=10)
        except subprocess.TimeoutExpired:
            fail(f"{name} did not end the window run")
        if status != -signal_number:
            fail(f"{name} ended the window run with status {status}, not as the signal (128 + {signal_number})")
    print("ok: SIGTERM and SIGINT end the window run as those signals")


def check_idle_at_answer_line(session):
    """Practice's answer line, the cursor blinking: the program's CPU over
    a quiet stretch."""
    frame, _ = session.shot("main menu again")
    current = highlighted_item_row(frame)
    if current is None:
        fail("no menu item is highlighted")
    step = "Down" if current < 14 else "Up"
    for _ in range(abs(current - 14) // 2):
        session.xdotool("key", "--clearmodifiers", step)
    session.xdotool("key", "--clearmodifiers", "Return")
    session.settle()
    session.shot("practice")  # settled: the window's opening is over
    # At the answer line only the cursor changes: two frames a blink apart
    # differ in one cell.
    first, _ = session.one_shot("answer line")
    deadline = time.time() + 10  # a loaded machine may be slow to blink and to shoot
    while True:
        time.sleep(0.15)
        second, _ = session.one_shot("answer line")
        changed = differing_cells(first, second)
        if changed or time.time() > deadline:
            break
    if len(changed) != 1:
        fail(f"practice is not at its answer line: the cells {sorted(changed)} changed over a blink")
    pid = session.tobix.pid
    start_cpu, start = cpu_seconds(pid), time.monotonic()
    start_wakeups = wakeups(pid)
    xvfb_start = cpu_seconds(session.xvfb.pid)
    time.sleep(IDLE_SECONDS)
    used = cpu_seconds(pid) - start_cpu
    elapsed = time.monotonic() - start
    woken = wakeups(pid) - start_wakeups
    xvfb_used = cpu_seconds(session.xvfb.pid) - xvfb_start
    share = 100 * used / elapsed
    if share >= IDLE_CPU_LIMIT:
        fail(f"at the answer line the program used {share:.3f} % of a core over {elapsed:.1f} s")
    print(f"ok: at the answer line the program used {share:.3f} % of a core over {elapsed:.1f} s "
          f"(the X server {100 * xvfb_used / elapsed:.3f} %)")
    # One wake-up a blink change: the timer's. Showing the change waits for
    # no answer from the X server, which would wake the program again.
    per_change = woken / (elapsed / BLINK_CHANGE_S)
    if per_change > WAKEUPS_PER_CHANGE_LIMIT:
        fail(f"at the answer line the program's thread woke {per_change:.2f} times a blink change "
             f"({woken} in {elapsed:.1f} s)")
    print(f"ok: at the answer line the program's thread woke {per_change:.2f} times a blink change")


if __name__ == "__main__":
    sys.exit(main())
