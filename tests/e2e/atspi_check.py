#!/usr/bin/python3
"""What a screen reader is told about Vestrel's windows: reads the real
program's accessibility tree (AT-SPI) and checks roles, names, states and
the labels' relations.

  atspi_check.py setup            the setup dialog
  atspi_check.py progress         the progress window
  atspi_check.py prompt TEXT N    a message box that says TEXT, named by its
                                  caption and TEXT, with N buttons
  atspi_check.py line START       the text of the progress line that starts so
  atspi_check.py dump             the whole tree, for a person to read

Exit status 0 when every check holds, 1 with the failures on stderr."""
import sys
import time

import pyatspi

APPLICATION = "Vestrel"


def application(seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == APPLICATION:
                return app
        time.sleep(0.2)
    sys.exit("no application named %r on the accessibility bus" % APPLICATION)


def children(node):
    return [child for child in node if child is not None]


def walk(node):
    yield node
    for child in children(node):
        yield from walk(child)


def states(node):
    return {pyatspi.stateToString(state) for state in node.getState().getStates()}


def text_of(node):
    try:
        return node.queryText().getText(0, -1)
    except NotImplementedError:
        return None


def labelled_by(node):
    return [relation.getTarget(i).name
            for relation in node.getRelationSet()
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
            for i in range(relation.getNTargets())]


def window(title, seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        for node in children(application()):
            if node.name == title and "showing" in states(node):
                return node
        time.sleep(0.2)
    sys.exit("no window titled %r in the tree" % title)


failures = []


def expect(condition, what):
    if not condition:
        failures.append(what)


def describe(node):
    return "[%s] %r %s" % (node.getRoleName(), node.name, sorted(states(node)))


def check_setup():
    dialog = window("Vestrel - подготовка")
    expect(dialog.getRoleName() == "dialog", "setup dialog role: " + describe(dialog))
    nodes = list(walk(dialog))
    boxes = [n for n in nodes if n.getRoleName() == "text"]
    for label in ("Размер EAT файла:", "Каталог:"):
        named = [box for box in boxes if box.name == label]
        expect(len(named) == 1, "no text box named %r: %s" % (label, [describe(b) for b in boxes]))
        for box in named:
            expect(labelled_by(box) == [label], "%r box is labelled by %s" % (label, labelled_by(box)))
            expect("editable" in states(box), "%r box is not editable" % label)
    buttons = sorted(n.name for n in nodes if n.getRoleName() == "push button")
    expect(buttons == sorted(["Выбрать каталог", "Ok", "Отмена"]), "buttons: %s" % buttons)


def check_progress():
    progress = window("Vestrel")
    expect(progress.getRoleName() == "dialog", "progress window role: " + describe(progress))
    nodes = list(walk(progress))
    lines = [n for n in nodes if n.getRoleName() == "text"]
    expect(len(lines) == 4, "not four progress lines: %s" % [describe(n) for n in lines])
    starts = (" Files:", " Written:", " Free:", " Total:")
    for line in lines:
        value = text_of(line) or ""
        expect("read only" in states(line) and "editable" not in states(line),
               "a progress line is not read-only: " + describe(line))
        expect("focusable" in states(line), "a progress line cannot be selected: " + describe(line))
        expect(value.startswith(starts), "a progress line says %r" % value)
    buttons = [n.name for n in nodes if n.getRoleName() == "push button"]
    expect(buttons == ["Cancel"], "buttons: %s" % buttons)


def check_prompt(message, button_count):
    for _ in range(100):
        boxes = [n for n in children(application())
                 if n.name.startswith("Kestov - Vestrel") and "showing" in states(n)]
        if boxes:
            break
        time.sleep(0.2)
    else:
        sys.exit("no message box in the tree")
    box = boxes[0]
    expect(box.getRoleName() in ("alert", "dialog"), "message box role: " + describe(box))
    # Named by its caption and its text on one line, so that a braille
    # display, which shows a box by its name, shows the text too.
    expect(box.name.startswith("Kestov - Vestrel: ") and message in box.name,
           "the box is not named by its caption and text: " + describe(box))
    said = [n.name + (text_of(n) or "") for n in walk(box)]
    expect(any(message in text for text in said), "the box does not say %r: %s" % (message, said))
    buttons = [n.name for n in walk(box) if n.getRoleName() == "push button"]
    expect(len(buttons) == button_count and all(buttons), "the box's buttons: %s" % buttons)


def print_line(start):
    texts = [text_of(n) or "" for n in walk(window("Vestrel")) if n.getRoleName() == "text"]
    found = [text for text in texts if text.startswith(start)]
    expect(len(found) == 1, "no one progress line starts with %r: %s" % (start, texts))
    if found:
        print(found[0])


def dump():
    for node in walk(application()):
        depth, parent = 0, node
        while parent.parent is not None and parent.getRoleName() != "application":
            depth, parent = depth + 1, parent.parent
        print("  " * depth + describe(node), repr(text_of(node)), labelled_by(node))


def main():
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    if command == "setup":
        check_setup()
    elif command == "progress":
        check_progress()
    elif command == "prompt" and len(sys.argv) > 3:
        check_prompt(sys.argv[2], int(sys.argv[3]))
    elif command == "line" and len(sys.argv) > 2:
        print_line(sys.argv[2])
    elif command == "dump":
        dump()
    else:
        sys.exit(__doc__)
    for failure in failures:
        print("FAIL: " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
