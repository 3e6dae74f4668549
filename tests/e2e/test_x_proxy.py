#!/usr/bin/env python3
"""The X proxy's cutting of a connection's bytes (tests/e2e/x_proxy.py),
which the window's test and bench go by: the same requests and events
however the bytes arrive, one at a time, in uneven pieces or all at once.
Needs no X server.

Usage: test_x_proxy.py [PATH-TO-TOBIX] (the program is not used).
"""

import random
import struct
import sys
import unittest

import x_proxy


def request(opcode, minor, body, big=False):
    """A little-endian request of opcode and minor with body (padded to
    4 bytes), its length in the header or, big, after it."""
    body += b"\0" * (-len(body) % 4)
    if big:
        return struct.pack("<BBHI", opcode, minor, 0, (len(body) + 8) // 4) + body
    return struct.pack("<BBH", opcode, minor, (len(body) + 4) // 4) + body


def setup(name=b"MIT-MAGIC-COOKIE-1", data=b"0123456789abcdef"):
    pad = lambda b: b + b"\0" * (-len(b) % 4)  # noqa: E731
    return struct.pack("<cxHHHHxx", b"l", 11, 0, len(name), len(data)) + pad(name) + pad(data)


def pieces(data, how):
    if how == "whole":
        return [data]
    if how == "bytes":
        return [data[i:i + 1] for i in range(len(data))]
    cuts = sorted(random.Random(how).sample(range(1, len(data)), 12))
    return [data[a:b] for a, b in zip([0] + cuts, cuts + [len(data)])]


class Requests(unittest.TestCase):
    def test_requests_are_found_however_the_bytes_arrive(self):
        put_image = struct.pack("<IIHHhhBBxx", 0x400001, 0x400002, 16, 32, 100, 200, 0, 24) + b"\x55" * 2048
        big_image = struct.pack("<IIHHhhBBxx", 0x400001, 0x400002, 640, 400, 0, 0, 0, 24) + b"\x66" * 300000
        send_event = struct.pack("<II", 0x400001, 0) + b"\0" * 32
        stream = (setup() + request(43, 0, b"") + request(x_proxy.PUT_IMAGE, 2, put_image) +
                  request(x_proxy.PUT_IMAGE, 2, big_image, big=True) + request(x_proxy.SEND_EVENT, 0, send_event) +
                  request(130, 3, b"\1" * 36))
        want = [(43, 0, 4), (x_proxy.PUT_IMAGE, 2, 4 + len(put_image)),
                (x_proxy.PUT_IMAGE, 2, 8 + len(big_image)), (x_proxy.SEND_EVENT, 0, 44), (130, 3, 40)]
        for how in ("whole", "bytes", "uneven 1", "uneven 2"):
            with self.subTest(how=how):
                order = x_proxy._ByteOrder()
                requests = x_proxy._Requests(order)
                found, at = [], 0
                for piece in pieces(stream, how):
                    for offset, opcode, minor, head, length in requests.feed(piece):
                        found.append((opcode, minor, length, head, at + offset))
                    at += len(piece)
                self.assertEqual([(o, m, n) for o, m, n, _, _ in found], want)
                self.assertEqual(order.order, "<")
                # Heads laid out as a request of normal size: the big
                # image's width and height where PutImage has them.
                big = x_proxy.Message(0, *found[2][:2], found[2][3], "<")
                self.assertEqual((big.field("H", 12), big.field("H", 14)), (640, 400))
                small = x_proxy.Message(0, *found[1][:2], found[1][3], "<")
                self.assertEqual((small.field("h", 16), small.field("h", 18)), (100, 200))
                self.assertEqual(len(found[3][3]), x_proxy.HEAD)
                self.assertIsNone(x_proxy.Message(0, 43, 0, found[0][3], "<").field("I", 4))
                if how == "whole":  # where each request starts in the stream
                    starts = [found[0][4]]
                    for _, _, length, _, _ in found[:-1]:
                        starts.append(starts[-1] + length)
                    self.assertEqual([f[4] for f in found], starts)


class Answers(unittest.TestCase):
    def test_events_are_found_between_replies_of_any_length(self):
        setup_answer = struct.pack("<BxHHH", 1, 11, 0, 3) + b"\0" * 12
        reply = struct.pack("<BxHI", 1, 7, 5) + b"\0" * 24 + b"\x77" * 20
        key_press = struct.pack("<BBH", x_proxy.KEY_PRESS, 9, 8) + b"\0" * 28
        generic = struct.pack("<BBHI", 35, 131, 9, 2) + b"\0" * 24 + b"\x88" * 8
        sent = struct.pack("<BBH", 0x80 | 33, 32, 10) + b"\0" * 28
        error = struct.pack("<BBH", 0, 3, 11) + b"\0" * 28
        stream = setup_answer + reply + key_press + generic + error + sent
        for how in ("whole", "bytes", "uneven 3"):
            with self.subTest(how=how):
                order = x_proxy._ByteOrder()
                order.order = "<"
                order.known.set()
                answers = x_proxy._Answers(order)
                found = [event for piece in pieces(stream, how) for event in answers.feed(piece)]
                # The key press and the sent ClientMessage; not the reply,
                # the GenericEvent or the error.
                self.assertEqual([(code, head[1]) for code, head in found],
                                 [(x_proxy.KEY_PRESS, 9), (0x80 | 33, 32)])


if __name__ == "__main__":
    sys.argv[1:] = []
    unittest.main()
