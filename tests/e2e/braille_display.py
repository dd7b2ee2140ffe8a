#!/usr/bin/env python3
"""A braille display for brltty's virtual driver ("vr"), as a real part of
the braille check: it connects to the driver's socket, says it has CELLS
cells, and appends each text the display shows to LOG, one line each, after
the time it came in seconds since the epoch and a tab (a line break in the
text written as \\n).

    braille_display.py SOCKET CELLS LOG
"""
import re
import socket
import sys
import time

path, cells, log = sys.argv[1], int(sys.argv[2]), sys.argv[3]

# A shown text may hold a line break of its own, so the texts are found in
# the stream rather than line by line.
VISUAL = re.compile(rb'Visual "((?:[^"\\]|\\.)*)"\r?\n', re.S)
ESCAPE = re.compile(rb"\\X([0-9A-Fa-f]{2})|\\(.)", re.S)


def unescaped(quoted):
    """A string the driver sent, its escapes undone, as text."""
    raw = ESCAPE.sub(lambda m: bytes([int(m.group(1), 16)]) if m.group(1) else m.group(2), quoted)
    return raw.decode("utf-8", "replace")


with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as display, \
        open(log, "a", buffering=1) as out:
    display.connect(path)
    display.sendall(b"cells %d\n" % cells)
    pending = b""
    while chunk := display.recv(65536):
        pending += chunk
        while True:
            start = pending.find(b'Visual "')
            if start < 0:  # only other command lines: keep a partial one
                pending = pending[pending.rfind(b"\n") + 1:]
                break
            shown = VISUAL.search(pending, start)
            if not shown:  # the text goes on in the next chunk
                pending = pending[start:]
                break
            text = unescaped(shown.group(1)).rstrip().replace("\n", "\\n")
            out.write("%.3f\t%s\n" % (time.time(), text))
            pending = pending[shown.end():]
