#!/usr/bin/env python3
"""The user's work is never lost unseen, tried with the real program on a real X display.

Another program changes an open file before Ctrl+S: the program asks, its default answer keeps the
other program's bytes, and only "Замяніць" writes the window's text. Then the close question's Yes
followed by Esc in the save dialog, for F2 and for Exit: the window and its text stay, the program
keeps running.
Usage: tst_unsavedwork.py <veskor executable>   (VESKOR_E2E_SHOTS=<folder>: a screenshot after each step)
"""

import os

from desktop import Steps, check, key, type_text, wait_for
from program import run_session

UNTITLED = "Без назовы"
FILE_NAME = "змены.html"
OLD = "<html>"
THEIRS = "<p>Гэта запісала іншая праграма</p>\r\n".encode("cp1251")
OURS = "Наш радок "
UNSAVED = "Тэкст без файла"


step = Steps("unsaved")


def document_named(veskor, caption):
    return wait_for(f"a window captioned {caption!r}",
                    lambda: next((d for d in veskor.documents() if d.name == caption), None))


def open_file(veskor, name):
    key("ctrl+o")
    dialog = veskor.wait_window(veskor.at.ROLE_DIALOG, "Адчыніць")
    field = wait_for("the file name field to have the focus", lambda: veskor.focused(dialog, veskor.at.ROLE_TEXT))
    # Put in whole: a typed name of an existing file races the dialog's completion list.
    field.queryEditableText().setTextContents(name)
    wait_for("the file name", lambda: veskor.text(field) == name)
    key("Return")
    veskor.wait_gone(dialog, "the open dialog")
    veskor.activate()
    return document_named(veskor, name)


def question_saying(veskor, start):
    """Waits for the confirmation box whose text starts so; returns it."""
    def probe():
        for window in veskor.windows():
            if window.getRole() == veskor.at.ROLE_ALERT and window.name == "Пацверджанне":
                if any(label.startswith(start) for label in veskor.labels(window)):
                    return window
        return None
    return wait_for(f"a question starting {start!r}", probe)


def on_disk(path):
    with open(path, "rb") as file:
        return file.read()


def check_running(veskor, what):
    check(veskor.process.poll() is None, f"the program ended after {what}")


def yes_then_escape_in_dialog(veskor):
    """Yes (the default) to the close question of the untitled window, then Esc in the save dialog."""
    question_saying(veskor, f"Захаваць змены для файла ''{UNTITLED}''")
    key("Return")
    dialog = veskor.wait_window(veskor.at.ROLE_DIALOG, "Захаваць як")
    key("Escape")
    veskor.wait_gone(dialog, "the save dialog")


def changed_on_disk(veskor, scratch):
    path = os.path.join(scratch, FILE_NAME)
    with open(path, "wb") as file:
        file.write(OLD.encode("cp1251"))
    document = open_file(veskor, FILE_NAME)
    editor = veskor.editor(document)
    veskor.wait_text(editor, OLD)
    veskor.focus(editor)
    type_text(OURS)
    ours = OURS + OLD
    veskor.wait_text(editor, ours)
    step("a file opened and typed into")

    with open(path, "wb") as other:  # this script is the other program
        other.write(THEIRS)
    key("ctrl+s")
    question = question_saying(veskor, f"Файл «{path}» змяніўся на дыску")
    buttons = sorted(b.name for b in veskor.find_all(question, veskor.at.ROLE_PUSH_BUTTON))
    check(buttons == ["Замяніць", "Не замяняць"], f"the question's buttons are {buttons}")
    step("Ctrl+S after another program changed the file: the program asks")

    key("Return")
    veskor.wait_gone(question, "the question")
    check(on_disk(path) == THEIRS, "the default answer did not keep the other program's bytes")
    veskor.wait_text(editor, ours)
    check(document.name == FILE_NAME, f"the window is captioned {document.name!r}")
    step("the default answer kept the file on disk and the text in the window")

    veskor.activate()
    key("ctrl+s")
    question = question_saying(veskor, f"Файл «{path}» змяніўся на дыску")
    veskor.press(veskor.one(question, veskor.at.ROLE_PUSH_BUTTON, "Замяніць"))
    veskor.wait_gone(question, "the question")
    wait_for("the window's text on disk", lambda: on_disk(path) == ours.encode("cp1251"))
    step("asked again on the next Ctrl+S; Замяніць wrote the window's text")
    return path, ours


def cancelled_saves(veskor):
    veskor.activate()
    key("ctrl+n")
    untitled = wait_for("a new untitled window", lambda: next((d for d in veskor.documents() if d.name == UNTITLED), None))
    editor = veskor.editor(untitled)
    veskor.focus(editor)
    type_text(UNSAVED)
    veskor.wait_text(editor, UNSAVED)

    key("F2")
    yes_then_escape_in_dialog(veskor)
    check_running(veskor, "F2, Так and Esc")
    check([d.name for d in veskor.documents()].count(UNTITLED) == 1, "F2, Так and Esc closed the window")
    veskor.wait_text(editor, UNSAVED)
    step("F2, Так, Esc in the save dialog: the window and its text stay")

    veskor.activate()
    key("F1")
    veskor.wait_window(veskor.at.ROLE_ALERT, "Veskor")
    key("Return")
    yes_then_escape_in_dialog(veskor)
    check_running(veskor, "Exit, Так and Esc")
    names = sorted(d.name for d in veskor.documents())
    check(names == sorted([FILE_NAME, UNTITLED]), f"after Exit, Так and Esc the windows are {names}")
    veskor.wait_text(editor, UNSAVED)
    step("Exit, Так, Esc in the save dialog: the program runs on with both windows")
    return editor


def session(veskor, scratch):
    wait_for("the first document window", veskor.documents)
    veskor.activate()
    key("F2")  # the empty start-up window closes unasked, so that each caption below is one window's
    wait_for("no document window", lambda: not veskor.documents())
    path, ours = changed_on_disk(veskor, scratch)
    cancelled_saves(veskor)

    veskor.activate()
    key("F1")
    veskor.wait_window(veskor.at.ROLE_ALERT, "Veskor")
    key("Return")
    question = question_saying(veskor, f"Захаваць змены для файла ''{UNTITLED}''")
    veskor.press(veskor.one(question, veskor.at.ROLE_PUSH_BUTTON, "Не"))
    code = veskor.wait_exit(timeout=20)
    check(code == 0, f"the program exited with {code}")
    check(on_disk(path) == ours.encode("cp1251"), "the file changed after it was saved")
    step("Exit, Не: the program ended, the saved file as written")


if __name__ == "__main__":
    run_session(session, timeout=240)
