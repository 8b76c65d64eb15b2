#!/usr/bin/env python3
"""Load on the real program: many windows, a burst of insertions, a huge line, files at and over the
size limit.

Each case starts the program afresh on the real X display, drives it as a user would and prints what
it measured: how long until the user saw the result, how long a typed letter took to appear, and the
resident memory from /proc. Nothing here is a timing goal: a case fails only when the program stops
answering for LIVENESS seconds, or loses or garbles what it was given.
Usage: load.py <veskor executable> [--shots=FOLDER] [case...]   (cases: the function names below)
"""

import hashlib
import os
import subprocess
import sys
import time

from desktop import check, key, memory_kib, run, type_text, wait_for
from program import Veskor

LIVENESS = 300.0  # seconds; "responds at all", not "responds fast"
MIB = 1024 * 1024
LINE = "Ў лесе шумяць бярозы і клёны, а над імі плывуць аблокі."
SIZE_LIMIT = 256 * MIB  # the largest file the program opens (sizeLimit in files/textfile.h)
LONG_LINE_SIZE = 20 * MIB
TYPED = "ж"


def make_file(path, size, line_break):
    """A Windows-1251 file of exactly size bytes: the line repeated, with or without line breaks,
    then letters up to the size. Returns how many characters the editor should hold, and the
    digest the file has once TYPED is added at its end."""
    unit = (LINE + ("\r\n" if line_break else " ")).encode("cp1251")
    units = size // len(unit)
    block = 4096
    digest = hashlib.sha256()
    with open(path, "wb") as out:
        for start in range(0, units, block):
            chunk = unit * min(block, units - start)
            out.write(chunk)
            digest.update(chunk)
        tail = "а".encode("cp1251") * (size - units * len(unit))
        out.write(tail)
        digest.update(tail + TYPED.encode("cp1251"))
    return (size - units if line_break else size), digest.hexdigest()


def file_digest(path):
    digest = hashlib.sha256()
    with open(path, "rb") as saved:
        while chunk := saved.read(MIB):
            digest.update(chunk)
    return digest.hexdigest()


class Case:
    shots = None  # a folder for a screenshot of what the user sees at the end of each case

    def __init__(self, veskor, name):
        self.veskor = veskor
        self.name = name
        self.start = time.monotonic()
        self.events = []

        self.memory = "?"

    def mark(self, what, timed=True):
        """Notes what the user saw, with the time since the previous note unless it carries its own."""
        self.events.append(f"{what} after {time.monotonic() - self.start:.1f} s" if timed else what)
        print(f"   {self.name}: {self.events[-1]}", flush=True)
        self.start = time.monotonic()

    def snapshot(self):
        """The screen and the memory while the program still runs, at the end of the case."""
        if Case.shots:
            time.sleep(0.5)  # the screen lags the accessibility tree by a paint
            name = "".join(c if c.isalnum() else "-" for c in self.name)
            subprocess.run(["import", "-window", "root", os.path.join(Case.shots, name + ".png")], timeout=60)
        rss, self.peak_kib = memory_kib(self.veskor.process.pid)
        self.memory = f"{rss // 1024} MiB (peak {self.peak_kib // 1024} MiB)"

    def row(self, happened):
        return self.name, happened, self.memory, "; ".join(self.events)


def typed_letter(veskor, editor):
    """Types one letter at the caret and returns how long it took to reach the text."""
    veskor.focus(editor)
    before = editor.queryText().characterCount
    start = time.monotonic()
    type_text(TYPED)
    wait_for("the typed letter", lambda: editor.queryText().characterCount == before + 1, timeout=LIVENESS)
    return time.monotonic() - start


def new_program(executable, scratch):
    veskor = Veskor(executable, scratch, call_timeout=LIVENESS)
    document = wait_for("the first document window", veskor.documents)[0]
    veskor.activate()
    veskor.focus(veskor.editor(document))
    return veskor


def open_file(veskor, case, path):
    veskor.choose_to_open(path)
    caption = os.path.basename(path)
    document = wait_for(f"a window captioned {caption!r}",
                        lambda: next((d for d in veskor.documents() if d.name == caption), None), timeout=LIVENESS)
    case.mark(f"window {caption!r} shown")
    veskor.activate(timeout=LIVENESS)
    return document


def exit_program(veskor, case, answer=None):
    """Exit through F1; answer is the button of the close question, if one is expected."""
    case.snapshot()
    key("F1")
    veskor.wait_window(veskor.at.ROLE_ALERT, "Veskor", timeout=LIVENESS)
    key("Return")
    if answer:
        question = veskor.wait_window(veskor.at.ROLE_ALERT, "Пацверджанне", timeout=LIVENESS)
        veskor.press(veskor.one(question, veskor.at.ROLE_PUSH_BUTTON, answer))
    code = veskor.wait_exit(timeout=LIVENESS)
    check(code == 0, f"the program exited with {code}")
    case.mark("program ended")


def save_and_compare(veskor, case, path, size, digest):
    """Ctrl+S; the file must then be what was opened plus the typed letter, byte for byte."""
    key("ctrl+s")
    wait_for("the saved file", lambda: os.path.getsize(path) == size + 1, timeout=LIVENESS, interval=0.5)
    veskor.round_trip()  # the program writes on its user-interface thread: once it answers, it is done
    case.mark("saved")
    check(file_digest(path) == digest, "the saved file is not the opened one with the letter at its end")


def many_windows(veskor, scratch):
    case = Case(veskor, "50 documents")
    for _ in range(49):
        key("ctrl+n")
    wait_for("50 document windows", lambda: len(veskor.documents()) == 50, timeout=LIVENESS)
    case.mark("50 windows listed")
    documents = veskor.documents()
    check(all(d.name == "Без назовы" for d in documents), "a new window is not untitled")
    editor = veskor.editor(documents[-1])
    case.mark(f"answered in {veskor.round_trip():.2f} s, letter typed in {typed_letter(veskor, editor):.2f} s",
              timed=False)
    check(veskor.text(editor) == TYPED, f"the last window holds {veskor.text(editor)!r}")
    exit_program(veskor, case, answer="Не")  # the one with the letter asks
    return case.row("50 untitled windows, typing in the last")


def edit_at_end(veskor, case, path, size, line_break):
    """Opens a file made of the line, types a letter at its very end and saves it."""
    characters, digest = make_file(path, size, line_break)
    case.start = time.monotonic()  # the user's wait starts at Ctrl+O, not while the file is made
    document = open_file(veskor, case, path)
    case.mark(f"answered in {veskor.round_trip():.2f} s", timed=False)
    editor = veskor.editor(document)
    loaded = editor.queryText().characterCount
    check(loaded == characters, f"{loaded} characters loaded, not {characters}")
    veskor.focus(editor)
    key("ctrl+End")
    case.mark(f"letter typed at the end in {typed_letter(veskor, editor):.2f} s")
    save_and_compare(veskor, case, path, size, digest)
    exit_program(veskor, case)


def big_file(veskor, scratch):
    """A file of exactly the largest size the program opens."""
    case = Case(veskor, f"{SIZE_LIMIT // MIB} MiB file (the limit), lines of {len(LINE)} letters")
    edit_at_end(veskor, case, os.path.join(scratch, f"вялікі-{SIZE_LIMIT // MIB}.html"), SIZE_LIMIT, line_break=True)
    return case.row("opened whole, edited at the end, saved unchanged but for the letter")


def over_limit(veskor, scratch):
    """One byte more than the limit: refused with a message before anything is read."""
    case = Case(veskor, f"{SIZE_LIMIT // MIB} MiB + 1 byte")
    path = os.path.join(scratch, "большы.html")
    with open(path, "wb") as big:
        big.truncate(SIZE_LIMIT + 1)  # sparse: nothing of it is read
    veskor.choose_to_open(path)
    error = veskor.wait_window(veskor.at.ROLE_ALERT, "Veskor", timeout=LIVENESS)
    case.mark("error shown")
    said = " ".join(veskor.labels(error))
    check(f"адчыняе файлы да {SIZE_LIMIT // MIB} МБ" in said, f"the error says {said!r}")
    case.snapshot()
    check(case.peak_kib * 1024 < SIZE_LIMIT, f"the program grew to {case.memory} for a file it refused")
    key("Return")
    veskor.wait_gone(error, "the error")
    veskor.activate()
    check(all(d.name != os.path.basename(path) for d in veskor.documents()), "a window took the name of the file")
    exit_program(veskor, case)
    return case.row(f"refused: {said}")


def long_line(veskor, scratch):
    case = Case(veskor, f"{LONG_LINE_SIZE // MIB} MiB in one line")
    edit_at_end(veskor, case, os.path.join(scratch, f"радок-{LONG_LINE_SIZE // MIB}.txt"), LONG_LINE_SIZE,
                line_break=False)
    return case.row("opened whole, edited at the end, saved unchanged but for the letter")


def rapid_insertions(veskor, scratch):
    case = Case(veskor, "1000 insertions")
    document = veskor.documents()[0]
    editor = veskor.editor(document)
    veskor.click(veskor.find_all(document, veskor.at.ROLE_PUSH_BUTTON, "Другая панэль")[0])
    br = veskor.one(document, veskor.at.ROLE_PUSH_BUTTON, "<br>")
    box = veskor.extents(br)
    subprocess.run(["xdotool", "mousemove", "--sync", str(box.x + box.width // 2), str(box.y + box.height // 2),
                    "click", "--repeat", "1000", "--delay", "2", "1"], check=True, timeout=LIVENESS)
    case.mark("1000 clicks sent")
    wait_for("1000 line break tags", lambda: editor.queryText().characterCount == 4000, timeout=LIVENESS)
    check(veskor.text(editor) == "<br>" * 1000, "the tags came out garbled")
    case.mark("all written")
    case.mark(f"answered in {veskor.round_trip():.2f} s, letter typed in {typed_letter(veskor, editor):.2f} s",
              timed=False)
    exit_program(veskor, case, answer="Не")
    return case.row("exactly 1000 <br>, nothing lost")


CASES = [many_windows, rapid_insertions, long_line, over_limit, big_file]


def main(executable, scratch):
    options = [a for a in sys.argv[2:] if a.startswith("--shots=")]
    chosen = [a for a in sys.argv[2:] if a not in options]
    Case.shots = os.path.abspath(options[0].partition("=")[2]) if options else None
    unknown = set(chosen) - {case.__name__ for case in CASES}
    check(not unknown, f"no such case: {', '.join(sorted(unknown))}")
    rows, failed = [], []
    for case in CASES:
        if chosen and case.__name__ not in chosen:
            continue
        veskor = new_program(executable, scratch)
        try:
            rows.append(case(veskor, scratch))
            print(f"ok: {case.__name__}", flush=True)
        except Exception as failure:  # a stuck program also shows as an error of the accessibility bus
            print(f"FAIL: {case.__name__}: {failure!r}", flush=True)
            failed.append(case.__name__)
        finally:
            veskor.close()
    print("\n| case | what happened | memory | what the user saw |\n|---|---|---|---|")
    for row in rows:
        print("| " + " | ".join(row) + " |")
    print(f"\n{len(rows)} passed, {len(failed)} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    run(main, timeout=840)
