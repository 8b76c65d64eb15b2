#!/usr/bin/env python3
"""Files the real program must show only in part or refuse, on a real X display, driven from outside.

A file with a NUL byte: the program says at once where the text stops, leaves the window untitled, and
its Save asks where, proposing the file, and asks again before the file is cut, so it is never cut unseen. A named pipe with no writer
is refused at once. Two large files under an address-space limit: the second is refused with a message
about memory, the program keeps running and the first window keeps its text.
Usage: faults.py <veskor executable> [case...]   (cases: the function names below;
VESKOR_E2E_SHOTS=<folder>: screenshots of the messages and dialogs)
"""

import os
import subprocess
import sys

from desktop import check, key, memory_kib, run, screenshot, type_text, wait_for
from program import Veskor
from load import make_file

UNTITLED = "Без назовы"
MIB = 1024 * 1024
CUT_TEXT = "<p>Мір</p>\r\n"
# As the loader estimates what a document costs, per byte of its file (memoryPerByte in files/textfile.h).
MEMORY_PER_BYTE = 13
LARGE = 40 * MIB
# The first document's address space grows by some 10 times its file, and by a varying part of that
# again while it loads (every thread's malloc arena): room enough that the first always fits.
HEADROOM = 550 * MIB
# Once it is in, what is left for the second is this much less than its estimate.
SHORT_OF_SECOND = 64 * MIB


def vm_size_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        return next(int(line.split()[1]) for line in status if line.startswith("VmSize:"))


def read_message(veskor, name):
    """The error box's text; Enter closes it."""
    box = veskor.wait_window(veskor.at.ROLE_ALERT, "Veskor", timeout=120)
    said = " ".join(veskor.labels(box))
    screenshot(name)
    key("Return")
    veskor.wait_gone(box, "the message")
    veskor.activate()
    return said


def cut_at_nul(veskor, scratch):
    path = os.path.join(scratch, "абрэзаны.html")
    shown = CUT_TEXT.encode("cp1251")
    content = shown + b"\0" + "хвост".encode("cp1251")
    with open(path, "wb") as out:
        out.write(content)

    veskor.choose_to_open(path)
    said = read_message(veskor, "cut-at-nul-message")
    check(f"«{path}»" in said, f"the message does not name the file: {said!r}")
    check(f"Зрух гэтага байта ад пачатку файла: {len(shown)}; не паказана байтаў: {len(content) - len(shown)}."
          in said, f"the message does not say where the text stops: {said!r}")
    documents = veskor.documents()
    check([d.name for d in documents] == [UNTITLED, UNTITLED], f"windows after the load: {[d.name for d in documents]}")
    editor = veskor.editor(documents[-1])
    veskor.wait_text(editor, CUT_TEXT.replace("\r\n", "\n"))

    key("ctrl+s")
    dialog = veskor.wait_window(veskor.at.ROLE_DIALOG, "Захаваць як")
    name = wait_for("the file name field to have the focus", lambda: veskor.focused(dialog, veskor.at.ROLE_TEXT))
    proposed = veskor.text(name)
    screenshot("cut-at-nul-save-dialog")
    check(proposed == os.path.basename(path), f"the save dialog proposes {proposed!r}, not the file")
    key("Escape")
    veskor.wait_gone(dialog, "the save dialog")
    veskor.activate()
    with open(path, "rb") as kept:
        check(kept.read() == content, "the file changed on disk")
    check([d.name for d in veskor.documents()] == [UNTITLED, UNTITLED], "a window took the file's name")

    # Two keys, Ctrl+S and Enter on the proposal, still ask before the bytes after the NUL go; Enter keeps.
    key("ctrl+s")
    dialog = veskor.wait_window(veskor.at.ROLE_DIALOG, "Захаваць як")
    wait_for("the file name field to have the focus", lambda: veskor.focused(dialog, veskor.at.ROLE_TEXT))
    key("Return")
    question = veskor.wait_window(veskor.at.ROLE_ALERT, "Пацверджанне")
    asked = " ".join(veskor.labels(question))
    screenshot("cut-at-nul-question")
    hidden = len(content) - len(shown)
    check(f"прападуць {hidden} байтаў" in asked, f"the question does not say what would be lost: {asked!r}")
    key("Return")
    veskor.wait_gone(question, "the question")
    veskor.activate()
    with open(path, "rb") as kept:
        check(kept.read() == content, "the file was cut by Enter")
    print(f"   told: {said}", flush=True)
    print(f"   asked: {asked}", flush=True)


def named_pipe(veskor, scratch):
    """A FIFO that no program writes to: opening it as usual would wait for a writer forever."""
    path = os.path.join(scratch, "канал.html")
    os.mkfifo(path)
    veskor.choose_to_open(path)
    said = read_message(veskor, "named-pipe-message")
    check(f"«{path}»" in said and "іменаваны канал (FIFO)" in said, f"the pipe was not refused: {said!r}")
    check([d.name for d in veskor.documents()] == [UNTITLED, UNTITLED], "a window took the pipe's name")
    check(veskor.round_trip() < 10, "the program answers slowly after the refusal")
    print(f"   told: {said}", flush=True)


def memory_limit(veskor, scratch):
    first, second = (os.path.join(scratch, f"вялікі-{n}.html") for n in (1, 2))
    characters, _ = make_file(first, LARGE, line_break=True)
    make_file(second, LARGE, line_break=True)
    pid = veskor.process.pid
    # Room for one document as estimated, and for the open dialog, the new window and the loading
    # thread that come before it; once it is in, less than a second one needs.
    before = vm_size_kib(pid)
    rss_before, _ = memory_kib(pid)
    limit = before * 1024 + LARGE * MEMORY_PER_BYTE + HEADROOM
    subprocess.run(["prlimit", f"--pid={pid}", f"--as={limit}"], check=True, timeout=30)
    print(f"   address space {before // 1024} MiB in use, limited to {limit // MIB} MiB", flush=True)

    veskor.choose_to_open(first)
    caption = os.path.basename(first)
    document = wait_for(f"a window captioned {caption!r}",
                        lambda: next((d for d in veskor.documents() if d.name == caption), None), timeout=120)
    editor = veskor.editor(document)
    wait_for("the first file's text", lambda: editor.queryText().characterCount == characters, timeout=120)
    veskor.activate()
    loaded = vm_size_kib(pid)
    rss, peak = memory_kib(pid)
    print(f"   first file of {LARGE // MIB} MiB loaded: address space {loaded // 1024} MiB "
          f"(+{(loaded - before) // 1024} MiB), resident {rss // 1024} MiB (+{(rss - rss_before) // 1024} MiB), "
          f"peak {peak // 1024} MiB", flush=True)
    limit = loaded * 1024 + LARGE * MEMORY_PER_BYTE - SHORT_OF_SECOND
    subprocess.run(["prlimit", f"--pid={pid}", f"--as={limit}"], check=True, timeout=30)
    print(f"   limited to {limit // MIB} MiB", flush=True)

    veskor.choose_to_open(second)
    said = read_message(veskor, "memory-limit-message")
    # Refused by the check before the read, or caught when the read ran out after all.
    check(f"«{second}»" in said and ("не хапае памяці" in said or "не хапіла памяці" in said),
          f"the second file was not refused for memory: {said!r}")
    print(f"   told: {said}", flush=True)
    check(veskor.process.poll() is None, "the program ended")
    names = [d.name for d in veskor.documents()]
    check(names == [UNTITLED, caption, UNTITLED], f"windows after the refusal: {names}")
    check(veskor.text(veskor.editor(veskor.documents()[-1])) == "", "the refused window is not empty")

    # The first window still holds its whole text and takes typing.
    veskor.focus(editor)
    key("ctrl+End")
    type_text("ж")
    wait_for("the typed letter", lambda: editor.queryText().characterCount == characters + 1, timeout=120)
    screenshot("memory-limit-after")


CASES = [cut_at_nul, named_pipe, memory_limit]


def main(executable, scratch):
    chosen = sys.argv[2:]
    unknown = set(chosen) - {case.__name__ for case in CASES}
    check(not unknown, f"no such case: {', '.join(sorted(unknown))}")
    failed = []
    for case in CASES:
        if chosen and case.__name__ not in chosen:
            continue
        veskor = Veskor(executable, scratch, call_timeout=120)
        try:
            wait_for("the first document window", veskor.documents)
            veskor.activate()
            case(veskor, scratch)
            print(f"ok: {case.__name__}", flush=True)
        except Exception as failure:  # a stuck program also shows as an error of the accessibility bus
            print(f"FAIL: {case.__name__}: {failure!r}", flush=True)
            screenshot(f"{case.__name__}-failed")
            failed.append(case.__name__)
        finally:
            veskor.close()
    return 1 if failed else 0


if __name__ == "__main__":
    run(main, timeout=600)
