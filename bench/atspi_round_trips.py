#!/usr/bin/python3
"""Round trips of a screen reader's calls into the real program: COUNT times,
about 23 ms apart (so that they fall at every point of a run's 100 ms
pause), the character count of the program's first text box, asked over
AT-SPI with no cache in between. Prints one line per call: its time in ms.

  atspi_round_trips.py COUNT"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def application(seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        desktop = Atspi.get_desktop(0)
        for index in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(index)
            if app is not None and app.get_name() == "Vestrel":
                return app
        time.sleep(0.2)
    sys.exit("no application named Vestrel on the accessibility bus")


def first_text(node):
    if node.get_role() == Atspi.Role.TEXT:
        return node
    for index in range(node.get_child_count()):
        found = first_text(node.get_child_at_index(index))
        if found is not None:
            return found
    return None


def main():
    count = int(sys.argv[1])
    app = application()
    app.set_cache_mask(Atspi.Cache.NONE)
    box = first_text(app)
    if box is None:
        sys.exit("no text box")
    for _ in range(count):
        start = time.perf_counter()
        Atspi.Text.get_character_count(box)
        print("%.4f" % ((time.perf_counter() - start) * 1000), flush=True)
        time.sleep(0.023)


main()
