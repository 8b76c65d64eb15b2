#!/usr/bin/env python3
"""The everyday editing commands of the real program under a window manager (openbox), from the keyboard alone.

A page with a line long enough to be held in pieces: Ctrl+F finds a word that runs over a seam, without
regard to case, and Esc gives the editor back; Ctrl+H replaces every match as one step that one Ctrl+Z
takes back; Ctrl+G puts the caret at the start of a line.
Usage: tst_everyday.py <veskor executable>   (VESKOR_E2E_SHOTS=<folder>: a screenshot after each step)
"""

import os
import shutil

from desktop import SKIP, Steps, check, key, run, start_window_manager, type_text, wait_for
from program import Veskor

PAGE = "everyday.html"
# About 12 000 characters on the second line: several pieces. The first seam is before "w00146", the
# last word that starts within 1024 characters; the needle runs over it.
LONG = " ".join(f"w{i:05}" for i in range(1700))
NEEDLE = "00145 w00146"
LINES = ["<html>", LONG, "<p>ab AB ab</p>", "</html>"]
TEXT = "\n".join(LINES)

step = Steps("everyday")


def selection(editor):
    return editor.queryText().getSelection(0) if editor.queryText().getNSelections() else None


def open_page(veskor, scratch):
    with open(os.path.join(scratch, PAGE), "w", encoding="utf-8") as page:
        page.write(TEXT)
    wait_for("the first document window", veskor.documents)
    veskor.activate()
    key("ctrl+o")
    dialog = veskor.wait_window(veskor.at.ROLE_DIALOG, "Адчыніць")
    field = wait_for("the file name field to have the focus", lambda: veskor.focused(dialog, veskor.at.ROLE_TEXT))
    # Put in whole: a typed name of an existing file races the dialog's completion list.
    field.queryEditableText().setTextContents(PAGE)
    wait_for("the file name", lambda: veskor.text(field) == PAGE)
    key("Return")
    veskor.wait_gone(dialog, "the open dialog")
    document = wait_for(f"a window captioned {PAGE!r}",
                        lambda: next((d for d in veskor.documents() if d.name == PAGE), None))
    editor = veskor.editor(document)
    veskor.wait_text(editor, TEXT)
    return document, editor


def session(veskor, scratch):
    document, editor = open_page(veskor, scratch)
    step("the page is open")

    found = TEXT.index(NEEDLE)
    check(LONG.index(NEEDLE) < 1022 < LONG.index(NEEDLE) + len(NEEDLE), "the needle misses the seam")
    key("ctrl+f")
    type_text(NEEDLE.upper())
    key("Return")
    wait_for("the match selected", lambda: selection(editor) == (found, found + len(NEEDLE)))
    step("Ctrl+F and Enter select the match, over the seam and in another case")

    key("Escape")
    type_text("Z")
    veskor.wait_text(editor, TEXT.replace(NEEDLE, "Z"))
    key("ctrl+z")
    veskor.wait_text(editor, TEXT)
    step("Esc gives the editor back: the next key types over the match")

    key("ctrl+h")
    # The find field holds the last word, selected: typing replaces it.
    type_text("ab")
    key("Tab")
    type_text("cd")
    key("Tab", "Tab", "Tab", "Tab", "space")  # Далей, Раней, Замяніць, Замяніць усё
    veskor.wait_text(editor, TEXT.replace("ab AB ab", "cd cd cd"))
    step("Ctrl+H and Замяніць усё replace every match")

    key("Escape")
    key("ctrl+z")
    veskor.wait_text(editor, TEXT)
    step("one Ctrl+Z takes the whole replace back")

    key("ctrl+g")
    prompt = veskor.wait_window(veskor.at.ROLE_DIALOG, "Перайсці да радка")
    type_text("3")
    key("Return")
    veskor.wait_gone(prompt, "the go-to-line prompt")
    line = TEXT.index("<p>")
    wait_for("the caret at the start of line 3", lambda: editor.queryText().caretOffset == line)
    check(selection(editor) is None, "go to line left a selection")
    step("Ctrl+G puts the caret at the start of the line")


def main(executable, scratch):
    if shutil.which("openbox") is None:
        print("SKIP: openbox is not installed (Debian package openbox)")
        return SKIP
    manager = start_window_manager()
    veskor = None
    try:
        veskor = Veskor(executable, scratch)
        session(veskor, scratch)
    finally:
        if veskor:
            veskor.close()
        manager.terminate()
        manager.wait()
    return 0


if __name__ == "__main__":
    run(main, timeout=240)
