#!/usr/bin/env python3
"""The first minutes with the real program under a window manager (openbox), driven from outside.

Types at once after start-up and after Ctrl+N, without giving the editor the focus first; checks the
outer sizes and captions the window manager shows; opens a strip in a new window at its first size and
finds its done button inside the window; finds no two visible buttons at one place; writes "<html>",
"<br>" and an anchor with the keyboard alone; and types again after the help window has closed.
Usage: tst_firstuse.py <veskor executable>   (VESKOR_E2E_SHOTS=<folder>: a screenshot after each step)
"""

import shutil

from desktop import (SKIP, Steps, caption, check, key, outer_geometry, run, start_window_manager, type_text,
                     wait_for, x_window)
from program import Veskor

UNTITLED = "Без назовы"

step = Steps("firstuse")


def inside(box, outer):
    return (box.x >= outer.x and box.y >= outer.y and box.x + box.width <= outer.x + outer.width
            and box.y + box.height <= outer.y + outer.height)


def overlap(a, b):
    """More than a shared edge: the layout lets neighbours share one pixel."""
    width = min(a.x + a.width, b.x + b.width) - max(a.x, b.x)
    height = min(a.y + a.height, b.y + b.height) - max(a.y, b.y)
    return width > 1 and height > 1


def new_document(veskor, count):
    """Of count document windows, the one still empty."""
    documents = wait_for(f"{count} document windows", lambda: (lambda d: d if len(d) == count else None)(
        veskor.documents()))
    empty = [d for d in documents if veskor.text(veskor.editor(d)) == ""]
    check(len(empty) == 1, f"{len(empty)} empty document windows")
    return empty[0]


def types_at_once(veskor, document, text):
    """What the user types first arrives in the editor: nobody gave it the focus."""
    editor = veskor.editor(document)
    type_text(text)
    veskor.wait_text(editor, text)
    return editor


def check_buttons(veskor, document):
    at = veskor.at
    buttons = [(b, veskor.extents(b)) for b in veskor.find_all(document, at.ROLE_PUSH_BUTTON)]
    check(len(buttons) >= 5, f"only {len(buttons)} buttons shown")
    for i, (a, box_a) in enumerate(buttons):
        for b, box_b in buttons[i + 1:]:
            check(not overlap(box_a, box_b), f"the buttons {a.name!r} and {b.name!r} are shown at one place")
    keys = {b.name: b.queryAction().getKeyBinding(0) for b, _ in buttons if b.name.startswith("<")}
    check(keys.get("<html>") == "Alt+1" and keys.get("<br>") == "Alt+R", f"the toolbar buttons' keys: {keys}")


def session(veskor):
    at = veskor.at
    frame_window = x_window(veskor.process.pid, "Veskor")
    check(outer_geometry(frame_window)[2:] == (807, 469), f"the frame's outer size is {outer_geometry(frame_window)}")
    first = new_document(veskor, 1)
    types_at_once(veskor, first, "Першы")
    step("typed at once after start-up")

    key("ctrl+n")
    second = new_document(veskor, 2)
    check(second.name == UNTITLED, f"the new window is {second.name!r}")
    editor = types_at_once(veskor, second, "Другі")
    step("typed at once after Ctrl+N")

    # The anchor strip in the window at its first size: every field and button can be seen.
    key("alt+5", "alt+a")
    done = wait_for("the anchor strip's done button", lambda: next(
        (b for b in veskor.find_all(second, at.ROLE_PUSH_BUTTON, "Гатова")), None))
    box = veskor.extents(second)
    for node in (done, veskor.one(second, at.ROLE_TEXT, "Тэгет:")):
        check(inside(veskor.extents(node), box), f"{node.name!r} at {veskor.extents(node)} is outside the window {box}")
    check_buttons(veskor, second)
    step("the anchor strip fits the new window")

    # Only the keyboard: the keys of the buttons, Tab through the strip, Enter on its done button.
    key("Escape")  # nothing to cancel; the focus stays in the editor
    key("ctrl+a", "ctrl+d", "alt+1", "alt+r")
    key("Tab", "Tab", "Tab")
    type_text("a.html")
    key(*["Tab"] * 6, "Return")
    veskor.wait_text(editor, '<html>\n<br><a href="a.html" title="" target="blank" class=""></a>')
    step("<html>, <br> and an anchor from the keyboard alone")

    bar = veskor.one(veskor.frame, at.ROLE_MENU_BAR)
    veskor.click(veskor.one(bar, at.ROLE_MENU_ITEM, "Даведка"))
    item = wait_for("the help entry", lambda: next((n for w in veskor.windows() for n in veskor.find_all(
        w, at.ROLE_MENU_ITEM, "Дапамога")), None))
    veskor.click(item)
    help_window = veskor.wait_window(at.ROLE_DIALOG, "Дапамога")
    help_x = x_window(veskor.process.pid, "Дапамога")
    check(outer_geometry(help_x) == (591, 307, 344, 260), f"the help window's outer geometry is {outer_geometry(help_x)}")
    step("the help window: a dialog, its caption and outer size as laid out")
    key("Return")  # presses its focused push button
    veskor.wait_gone(help_window, "the help window")
    type_text("!")
    veskor.wait_text(editor, '<html>\n<br><a href="a.html" title="" target="blank" class=""></a>!')
    step("typed at once after the help window closed")

    veskor.maximize(second)
    # Typed into, so modified: Qt's mark follows the name.
    wait_for("the maximised caption", lambda: caption(frame_window) == f"Veskor - [{UNTITLED}*]")
    step("the maximised frame names the program once, and marks the modified window")


def main(executable, scratch):
    if shutil.which("openbox") is None:
        print("SKIP: openbox is not installed (Debian package openbox)")
        return SKIP
    manager = start_window_manager()
    veskor = None
    try:
        veskor = Veskor(executable, scratch)
        session(veskor)
    finally:
        if veskor:
            veskor.close()
        manager.terminate()
        manager.wait()
    return 0


if __name__ == "__main__":
    run(main, timeout=240)
