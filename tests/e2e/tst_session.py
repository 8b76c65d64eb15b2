#!/usr/bin/env python3
"""One working session with the real program on a real X display, driven from outside.

Types Belarusian text, writes a paragraph and an anchor through their option strips while another
program holds a text and then a picture on the clipboard, saves through the save dialog, checks the
file's bytes, and exits through the parting message and the close question.
Usage: tst_session.py <veskor executable>   (VESKOR_E2E_SHOTS=<folder>: a screenshot after each step)
"""

import os

from desktop import Clipboard, Steps, check, key, png_picture, run, screenshot, type_text, wait_for
from program import Veskor

UNTITLED = "Без назовы"
LINES = ["Добры дзень, Беларусь!", "Ў лесе шумяць бярозы і клёны."]
PARAGRAPH = "Шчасце ёсць"
ANCHOR = "спасылка"
CLIPPED = "Кніга — найлепшы сябар «чалавека»"
FAREWELL = "Да пабачэння"
FILE_NAME = "старонка.html"


step = Steps("session")


def second_toolbar(veskor, document, button):
    """Shows the second toolbar if needed and returns its button of that name."""
    if not veskor.find_all(document, veskor.at.ROLE_PUSH_BUTTON, button):
        veskor.click(veskor.one(document, veskor.at.ROLE_PUSH_BUTTON, "Другая панэль"))
    return veskor.one(document, veskor.at.ROLE_PUSH_BUTTON, button)


def fill_strip(veskor, document, toolbar_button, field_label, typed):
    """Opens a strip from the second toolbar, types into one of its fields and presses its done button."""
    veskor.click(second_toolbar(veskor, document, toolbar_button))
    field = veskor.one(document, veskor.at.ROLE_TEXT, field_label)
    strip = field.parent
    veskor.focus(field)
    type_text(typed)
    wait_for(f"{typed!r} in the field {field_label!r}", lambda: veskor.text(field).endswith(typed))
    screenshot(f"session-{step.count + 1}-strip")
    veskor.click(veskor.one(strip, veskor.at.ROLE_PUSH_BUTTON, "Гатова"))
    veskor.wait_gone(field, f"the strip of {field_label!r}")


def check_kept(clipboard, owner, target, data):
    check(owner.poll() is None, f"the program took the clipboard from the program that held {target}")
    check(target in clipboard.targets(), f"the clipboard no longer offers {target}")
    check(clipboard.read(target) == data, f"the clipboard's {target} changed")


def save_through_dialog(veskor, file_name):
    """Types a file name into the save dialog, which opens in the program's working folder."""
    key("ctrl+s")
    dialog = veskor.wait_window(veskor.at.ROLE_DIALOG, "Захаваць як")
    name = wait_for("the file name field to have the focus", lambda: veskor.focused(dialog, veskor.at.ROLE_TEXT))
    proposed = veskor.text(name)
    check(proposed == UNTITLED, f"the save dialog proposes {proposed!r}, not the untitled name")
    key("ctrl+a")
    type_text(file_name)
    wait_for("the typed name", lambda: veskor.text(name) == file_name)
    key("Return")
    veskor.wait_gone(dialog, "the save dialog")
    veskor.activate()


def file_bytes(lines):
    return "\r\n".join(lines).encode("cp1251")


def session(veskor, clipboard, scratch):
    at = veskor.at
    documents = wait_for("the first document window", veskor.documents)
    check([d.name for d in documents] == [UNTITLED], f"windows after start-up: {[d.name for d in documents]}")
    document = documents[0]
    editor = veskor.editor(document)
    check(veskor.text(editor) == "", "the first document is not empty")
    veskor.activate()
    veskor.focus(editor)
    step("one empty untitled document after start-up")

    type_text(LINES[0])
    key("Return")
    type_text(LINES[1])
    veskor.wait_text(editor, "\n".join(LINES))
    step("Belarusian text typed on the keyboard")

    held_text = CLIPPED.encode()
    owner = clipboard.offer(held_text, "UTF8_STRING")
    key("Return")
    fill_strip(veskor, document, "<p>", "Тэкст парграфа:", PARAGRAPH)
    lines = LINES + [f'<p align="left">{PARAGRAPH}</p>']
    veskor.wait_text(editor, "\n".join(lines))
    check_kept(clipboard, owner, "UTF8_STRING", held_text)
    step("a paragraph from its strip, the clipboard's text untouched")

    # The program reads the same clipboard: paste brings in the other program's text.
    key("ctrl+v")
    lines[-1] += CLIPPED
    veskor.wait_text(editor, "\n".join(lines))
    step("the other program's text pasted")

    picture = png_picture()
    owner = clipboard.offer(picture, "image/png")
    key("Return")
    fill_strip(veskor, document, "<a>", "Тэкст:", ANCHOR)
    lines.append(f'<a href="http://" title="" target="blank" class="">{ANCHOR}</a>')
    veskor.wait_text(editor, "\n".join(lines))
    check_kept(clipboard, owner, "image/png", picture)
    # Paste with only a picture on the clipboard changes nothing; the typed dot comes after it.
    key("ctrl+v")
    type_text(".")
    lines[-1] += "."
    veskor.wait_text(editor, "\n".join(lines))
    step("an anchor from its strip, the clipboard's picture untouched")

    path = os.path.join(scratch, FILE_NAME)
    save_through_dialog(veskor, FILE_NAME)
    wait_for(f"the caption {FILE_NAME!r}", lambda: [d.name for d in veskor.documents()] == [FILE_NAME])
    with open(path, "rb") as saved:
        check(saved.read() == file_bytes(lines), "the saved file differs from the text in Windows-1251 with CR LF")
    step("saved through the save dialog as Windows-1251 with CR LF")

    key("Return")
    type_text(FAREWELL)
    lines.append(FAREWELL)
    veskor.wait_text(editor, "\n".join(lines))
    key("F1")
    parting = veskor.wait_window(at.ROLE_ALERT, "Veskor")
    check(any(label.startswith("Вы карыстаецеся праграмамі") for label in veskor.labels(parting)),
          f"the parting message says {veskor.labels(parting)}")
    key("Return")
    question = veskor.wait_window(at.ROLE_ALERT, "Пацверджанне")
    expected = f"Захаваць змены для файла ''{path}''"
    check(expected in veskor.labels(question), f"the close question says {veskor.labels(question)}")
    step("Exit: the parting message, then the close question naming the file")

    key("Return")  # Yes is the default answer
    code = veskor.wait_exit(timeout=20)
    check(code == 0, f"the program exited with {code}")
    with open(path, "rb") as saved:
        check(saved.read() == file_bytes(lines), "the answer Yes did not save the last line")
    step("Yes saved the change and the program ended")


def main(executable, scratch):
    clipboard = Clipboard()
    veskor = Veskor(executable, scratch)
    try:
        session(veskor, clipboard, scratch)
    finally:
        veskor.close()
        clipboard.close()
    return 0


if __name__ == "__main__":
    run(main, timeout=240)
