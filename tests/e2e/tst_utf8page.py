#!/usr/bin/env python3
"""A UTF-8 page in the real program: opened through the open dialog, its Belarusian text read back
through the accessibility tree, a letter typed at its end, saved, and the file's bytes checked: still
UTF-8, unchanged but for the letter.
Usage: tst_utf8page.py <veskor executable>   (VESKOR_E2E_SHOTS=<folder>: a screenshot after each step)
"""

import os

from desktop import check, key, screenshot, type_text, wait_for
from program import run_session

PAGE = "старонка.html"
LINES = ["<!DOCTYPE html>", '<meta charset="utf-8">', "<p>Ў лесе шумяць бярозы і клёны.</p>", "<p>Добры дзень, "]
TYPED = "ў"


def session(veskor, scratch):
    path = os.path.join(scratch, PAGE)
    original = "\r\n".join(LINES).encode("utf-8")
    with open(path, "wb") as page:
        page.write(original)

    wait_for("the first document window", veskor.documents)
    veskor.activate()
    veskor.choose_to_open(path)
    document = wait_for(f"a window captioned {PAGE!r}",
                        lambda: next((d for d in veskor.documents() if d.name == PAGE), None))
    veskor.activate()
    editor = veskor.editor(document)
    veskor.wait_text(editor, "\n".join(LINES))
    screenshot("utf8page-1-opened")
    print("ok: the UTF-8 page shows its Belarusian text", flush=True)

    veskor.focus(editor)
    key("ctrl+End")
    type_text(TYPED)
    veskor.wait_text(editor, "\n".join(LINES) + TYPED)
    key("ctrl+s")
    expected = original + TYPED.encode("utf-8")

    def saved():
        with open(path, "rb") as page:
            return page.read() == expected
    wait_for("the saved page", saved)
    veskor.round_trip()
    with open(path, "rb") as page:
        written = page.read()
    check(written == expected, f"the saved page holds {written!r}, not {expected!r}")
    screenshot("utf8page-2-saved")
    print("ok: saved as UTF-8, unchanged but for the typed letter", flush=True)

    key("F1")
    veskor.wait_window(veskor.at.ROLE_ALERT, "Veskor")
    key("Return")  # the parting message; the saved page has nothing to ask
    code = veskor.wait_exit(timeout=20)
    check(code == 0, f"the program exited with {code}")


if __name__ == "__main__":
    run_session(session, timeout=120)
