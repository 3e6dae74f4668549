"""A way to an X server that a client connects to instead of the server,
which sees the client's requests and the server's events as they pass.

XProxy(display) listens on a display of its own (XProxy.display) and
relays every connection made to it to the real server, byte for byte. It
cuts the client's bytes into requests and the server's into replies,
events and errors, and hands them to callbacks with the time
(time.perf_counter) at which they came through:

  * on_request(when, message): a request (message.code its opcode,
    message.minor the byte after it, message.length its bytes,
    message.quiet how long the proxy had waited for the client's bytes its
    head came in, 0 when it was not the first request in them;
    message.head its first HEAD bytes or fewer for a shorter request, with
    the length laid out as in a request of normal size: BIG-REQUESTS'
    extended length taken out, so that its fields stand where the
    protocol names them). It may return seconds to hold the request (and
    all the client sends after it) back from the server;
  * on_event(when, message): an event (message.code 2 and up, the
    SendEvent bit kept; message.head its 32 bytes);
  * on_close(when, connection): the client closed its connection.

Connections are numbered from 0 in the order they were made. Each
direction of each connection runs on a thread of its own.
"""

import os
import socket
import struct
import threading
import time

HEAD = 40  # bytes of a request handed on: ShmPutImage's fixed part is 40
RECEIVE = 1 << 20  # bytes read at once: a whole window's image passes in few reads

# Core requests by opcode.
DESTROY_WINDOW = 4
UNMAP_WINDOW = 10
SEND_EVENT = 25
PUT_IMAGE = 72
KEY_PRESS = 2  # the event


def extension_opcode(display, name):
    """An extension's major opcode on the X server of `display`, or None."""
    import ctypes
    import ctypes.util

    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XQueryExtension.argtypes = [ctypes.c_void_p, ctypes.c_char_p] + [ctypes.POINTER(ctypes.c_int)] * 3
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise OSError(f"cannot connect to the X server {display}")
    major, event, error = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
    try:
        found = x11.XQueryExtension(connection, name.encode(), ctypes.byref(major), ctypes.byref(event),
                                    ctypes.byref(error))
    finally:
        x11.XCloseDisplay(connection)
    return major.value if found else None


class Message:
    """A request or an event of one connection (numbered from 0)."""

    def __init__(self, connection, code, minor, head, order, length=32, quiet=None):
        self.connection, self.code, self.minor, self.head, self.order = connection, code, minor, head, order
        self.length = length  # bytes, the whole request's
        self.quiet = quiet    # seconds the proxy waited for the bytes its head came in (None: the first)

    def field(self, kind, offset):
        """One field of the head: a struct format letter at a byte offset
        (None when the head is too short)."""
        if offset + struct.calcsize(kind) > len(self.head):
            return None
        return struct.unpack_from(self.order + kind, self.head, offset)[0]


class _ByteOrder:
    """The connection's byte order, which the client's set-up names and the
    server's direction needs too."""

    def __init__(self):
        self.order = None
        self.known = threading.Event()


class _Requests:
    """A client's bytes, cut into the connection set-up and requests a chunk
    at a time (a request's head may arrive split over chunks)."""

    def __init__(self, order):
        self.order = order
        self.setup = True
        self.head = bytearray()
        self.skip = 0

    def feed(self, data):
        """(offset, opcode, minor, head, length) for each request whose head
        ends in data; offset is where in data the request starts (0 when it
        started in an earlier chunk), length its bytes."""
        found = []
        pos, end = 0, len(data)
        while pos < end:
            if self.skip:
                step = min(self.skip, end - pos)
                pos += step
                self.skip -= step
                continue
            start = pos if not self.head else 0
            if self.setup:
                pos = self._fill(data, pos, 12)
                if len(self.head) < 12:
                    break
                self.order.order = "<" if self.head[0:1] == b"l" else ">"
                self.order.known.set()
                name_length, data_length = struct.unpack(self.order.order + "HH", self.head[6:10])
                self.skip = (name_length + 3) // 4 * 4 + (data_length + 3) // 4 * 4
                self.setup = False
                self.head.clear()
                continue
            order = self.order.order
            pos = self._fill(data, pos, 4)
            if len(self.head) < 4:
                break
            length = struct.unpack(order + "H", self.head[2:4])[0] * 4
            extended = length == 0
            if extended:  # BIG-REQUESTS: the length follows the header
                pos = self._fill(data, pos, 8)
                if len(self.head) < 8:
                    break
                length = struct.unpack(order + "I", self.head[4:8])[0] * 4
            wanted = min(length, HEAD + (4 if extended else 0))
            pos = self._fill(data, pos, wanted)
            if len(self.head) < wanted:
                break
            head = bytes(self.head[:4] + self.head[8:]) if extended else bytes(self.head)
            found.append((start, self.head[0], self.head[1], head, length))
            self.skip = length - len(self.head)
            self.head.clear()
        return found

    def _fill(self, data, pos, size):
        take = min(size - len(self.head), len(data) - pos)
        if take > 0:
            self.head += data[pos:pos + take]
            pos += take
        return pos


class _Answers:
    """The server's bytes, cut into its set-up answer and 32-byte replies,
    events and errors (a reply's or a GenericEvent's extra bytes skipped)."""

    def __init__(self, order):
        self.order = order
        self.setup = True
        self.head = bytearray()
        self.skip = 0

    def feed(self, data):
        """(code, head) for each event whose 32 bytes end in data."""
        found = []
        pos, end = 0, len(data)
        while pos < end:
            if self.skip:
                step = min(self.skip, end - pos)
                pos += step
                self.skip -= step
                continue
            wanted = 8 if self.setup else 32
            take = min(wanted - len(self.head), end - pos)
            self.head += data[pos:pos + take]
            pos += take
            if len(self.head) < wanted:
                break
            self.order.known.wait()
            order = self.order.order
            code = self.head[0]
            if self.setup:
                self.skip = struct.unpack(order + "H", self.head[6:8])[0] * 4
                self.setup = False
            elif code == 1 or code & 0x7F == 35:  # a reply, a GenericEvent
                self.skip = struct.unpack(order + "I", self.head[4:8])[0] * 4
            elif code >= 2:
                found.append((code, bytes(self.head)))
            self.head.clear()
        return found


class XProxy:
    def __init__(self, display, on_request=None, on_event=None, on_close=None, first_number=250):
        self.target = f"/tmp/.X11-unix/X{display.lstrip(':')}"
        self.on_request, self.on_event, self.on_close = on_request, on_event, on_close
        self.server = socket.socket(socket.AF_UNIX)
        # The first free display number; another run may take one between
        # the look and the bind.
        for number in range(first_number, first_number + 100):
            self.path = f"/tmp/.X11-unix/X{number}"
            try:
                self.server.bind(self.path)
                break
            except OSError:
                continue
        else:
            raise OSError("no free display number for the proxy")
        self.display = f":{number}"
        self.connections = 0
        self.server.listen(16)
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                client, _ = self.server.accept()
            except OSError:
                return
            upstream = socket.socket(socket.AF_UNIX)
            upstream.connect(self.target)
            number, order = self.connections, _ByteOrder()
            self.connections += 1
            threading.Thread(target=self._answers, args=(upstream, client, number, order), daemon=True).start()
            threading.Thread(target=self._requests, args=(client, upstream, number, order), daemon=True).start()

    def _answers(self, upstream, client, number, order):
        answers = _Answers(order)
        try:
            while data := upstream.recv(RECEIVE):
                when = time.perf_counter()
                client.sendall(data)
                if self.on_event:
                    for code, head in answers.feed(data):
                        self.on_event(when, Message(number, code, head[1], head, order.order))
        except OSError:
            pass
        self._shut(upstream, client)

    def _requests(self, client, upstream, number, order):
        requests = _Requests(order)
        first = True
        try:
            while True:
                # How long the client left the proxy waiting: not the time
                # the proxy itself took to pass on what came before.
                asked = time.perf_counter()
                data = client.recv(RECEIVE)
                if not data:
                    break
                when = time.perf_counter()
                quiet, first = (None if first else when - asked), False
                sent = 0
                for index, (offset, opcode, minor, head, length) in enumerate(requests.feed(data)):
                    # Only a request the chunk begins with came after a pause.
                    message = Message(number, opcode, minor, head, order.order, length,
                                      quiet if index == 0 and offset == 0 else 0.0)
                    hold = self.on_request(when, message) if self.on_request else 0
                    if hold:
                        upstream.sendall(data[sent:offset])
                        sent = offset
                        time.sleep(hold)
                upstream.sendall(data[sent:])
        except OSError:
            pass
        if self.on_close:
            self.on_close(time.perf_counter(), number)
        self._shut(client, upstream)

    @staticmethod
    def _shut(*ends):
        for end in ends:
            try:
                end.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def close(self):
        self.server.close()
        try:
            os.unlink(self.path)
        except OSError:
            pass
