#!/usr/bin/env python3
"""Nothing typed is lost when the program is killed, tried with the real program on a real X display.

Four windows (untitled; a Windows-1251 file; a UTF-8 file; a file of one 16 MiB line) are typed into,
then the program is killed with SIGKILL at a random moment while typing goes on. At the next start one
question lists them; Enter brings each back in a window of its own, modified, with its text exactly as
the journal last had it (the long one saved and compared byte for byte), and no file is written by it.
Then SIGKILL at a random moment of a save: the file holds the old bytes or the new, and what is not in
the file comes back. SIGTERM, SIGHUP and SIGINT just after a key: the key comes back. The journal folder
replaced by a file: one message, and typing goes on. A second program started beside a running one does
not offer the first one's journals. Exit with "Не" for every window leaves no journal and no lock
behind; a cut and a foreign journal are then told by name and left as they were.
Usage: tst_recovery.py <veskor executable>   (VESKOR_E2E_SEED=<n>: the random moments;
VESKOR_E2E_SHOTS=<folder>: a screenshot after each step)
"""

import os
import random
import signal
import subprocess
import time

import journal
from desktop import Failure, Steps, check, end_group, key, run, start_display, type_text, wait_for
from program import Veskor

UNTITLED = "Без назовы"
CP1251 = ("cp.html", "<p>Старонка ў Windows-1251</p>\n", "cp1251")
UTF8 = ("u8.html", '<meta charset="utf-8">\n<p>Старонка ў UTF-8: ŭ</p>\n', "utf-8")
LONG = ("long.html", "<p>" + "доўгі радок " * (16 * 1024 * 1024 // 12) + "</p>\n", "cp1251")
TYPED = {UNTITLED: "Тэкст без файла ", CP1251[0]: "Ў Windows-1251 ", UTF8[0]: "ў UTF-8 ", LONG[0]: "на пачатку "}
GOING_ON = "і гэты сказ пішацца, калі праграму забіваюць, " * 10


step = Steps("recovery")


def write_file(scratch, sample):
    name, text, encoding = sample
    with open(os.path.join(scratch, name), "wb") as file:
        file.write(text.replace("\n", "\r\n").encode(encoding))


def on_disk(scratch, name):
    with open(os.path.join(scratch, name), "rb") as file:
        return file.read()


def document_named(veskor, caption, untitled_with_text=False):
    def probe():
        for document in veskor.documents():
            if document.name == caption and (not untitled_with_text or veskor.text(veskor.editor(document), 1)):
                return document
        return None
    return wait_for(f"a window captioned {caption!r}", probe)


def open_and_type(veskor, sample, at_start):
    name, text, _ = sample
    veskor.choose_to_open(name)
    document = document_named(veskor, name)
    editor = veskor.editor(document)
    veskor.activate()
    veskor.focus(editor)
    key("ctrl+Home" if at_start else "ctrl+End")
    type_text(TYPED[name])
    expected = TYPED[name] + text if at_start else text + TYPED[name]
    wait_for(f"the typing in {name}", lambda: veskor.text(editor, len(TYPED[name])) == expected[:len(TYPED[name])]
             if at_start else veskor.text(editor).endswith(TYPED[name]), timeout=60)
    return expected


def killed_while_typing(executable, scratch, rng):
    for sample in (CP1251, UTF8, LONG):
        write_file(scratch, sample)
    files_before = {sample[0]: on_disk(scratch, sample[0]) for sample in (CP1251, UTF8, LONG)}
    veskor = Veskor(executable, scratch)
    wait_for("the first document window", veskor.documents)
    veskor.activate()
    type_text(TYPED[UNTITLED])
    expected = {UNTITLED: TYPED[UNTITLED]}
    expected[CP1251[0]] = open_and_type(veskor, CP1251, at_start=False)
    expected[UTF8[0]] = open_and_type(veskor, UTF8, at_start=False)
    expected[LONG[0]] = open_and_type(veskor, LONG, at_start=True)
    journal.wait_journals(list(expected.values()))
    step("four windows typed into; their journals are on disk")

    # The typing goes on in the long line's window and the program is killed at a random moment of it.
    typing = subprocess.Popen(["xdotool", "type", "--delay", "20", "--clearmodifiers", GOING_ON])
    typed_for = rng.uniform(0.0, len(GOING_ON) * 0.02 + 1.0)
    time.sleep(typed_for)
    veskor.process.send_signal(signal.SIGKILL)
    veskor.process.wait()
    typing.wait()
    left = list(journal.journals().values())
    check(None not in left, f"a journal is not whole after SIGKILL: {journal.journals()!r}")
    long_text = next(t for t in left if t.endswith(LONG[1]))
    typed_on = long_text[len(TYPED[LONG[0]]):-len(LONG[1])]
    check(GOING_ON.startswith(typed_on), f"the long line's journal holds {typed_on!r} of the typing that went on")
    expected[LONG[0]] = long_text
    step(f"SIGKILL {typed_for:.1f} s into the typing: {len(typed_on)} of {len(GOING_ON)} characters were in the journal")

    veskor = Veskor(executable, scratch)
    box = journal.question(veskor)
    said = journal.question_lines(veskor, box)
    for sample in (CP1251, UTF8, LONG):
        check(os.path.join(scratch, sample[0]) in said, f"the question does not list {sample[0]}: {said!r}")
    check(f"{UNTITLED}: «{TYPED[UNTITLED].strip()}»" in said, f"the question does not show the untitled text: {said!r}")
    step("the next start asks about the four windows")
    journal.answer(veskor, box)
    for name, text in expected.items():
        document = document_named(veskor, name, untitled_with_text=name == UNTITLED)
        editor = veskor.editor(document)
        if name == LONG[0]:
            check(veskor.text(editor, 200) == text[:200], f"the long line's window begins {veskor.text(editor, 200)!r}")
            count = editor.queryText().characterCount
            check(count == len(text), f"the long line's window holds {count} characters, not {len(text)}")
        else:
            veskor.wait_text(editor, text)
    for name, before in files_before.items():
        check(on_disk(scratch, name) == before, f"{name} was written by bringing its window back")
    step("Enter brought each back in a window of its own, as its journal had it; no file was written")

    # The long line, too big to read whole through the accessibility bus, is saved and compared as bytes:
    # brought back bound to its file and its encoding, its save writes what the journal held.
    veskor.activate()
    veskor.focus(veskor.editor(document_named(veskor, LONG[0])))
    key("ctrl+s")
    new = expected[LONG[0]].replace("\n", "\r\n").encode(LONG[2])
    wait_for(f"{LONG[0]} saved", lambda: on_disk(scratch, LONG[0]) == new, timeout=60)
    step("the long line's window, saved, wrote its journal's text in Windows-1251")
    return veskor, expected


def killed_while_saving(veskor, executable, scratch, rng, expected):
    """Ctrl+S in the UTF-8 window and SIGKILL at a random moment of the save."""
    name = UTF8[0]
    before = on_disk(scratch, name)
    new = expected[name].replace("\n", "\r\n").encode("utf-8")
    document = document_named(veskor, name)
    veskor.activate()
    veskor.focus(veskor.editor(document))
    key("ctrl+s")
    time.sleep(rng.uniform(0.0, 0.15))
    veskor.process.send_signal(signal.SIGKILL)
    veskor.process.wait()
    now = on_disk(scratch, name)
    check(now in (before, new), f"{name} holds neither its old bytes nor the new ones after SIGKILL")
    step(f"SIGKILL during a save: the file holds the {'new' if now == new else 'old'} bytes")

    veskor = Veskor(executable, scratch)
    box = journal.question(veskor)
    said = journal.question_lines(veskor, box)
    check(now == new or os.path.join(scratch, name) in said, f"the unsaved text of {name} is not offered: {said!r}")
    journal.answer(veskor, box)
    # The saved window may come back too, when the kill came between the save and the journal's removal.
    for caption in (UNTITLED, CP1251[0]) + ((name,) if now == before else ()):
        document = document_named(veskor, caption, untitled_with_text=caption == UNTITLED)
        veskor.wait_text(veskor.editor(document), expected[caption])
    step("the next start brought back what the file does not hold")
    return veskor


def ended_after_a_key(veskor, executable, scratch, ending, letter):
    """The ending signal just after a key: the program ends as the signal ends it, the key in its journal."""
    document = document_named(veskor, UNTITLED, untitled_with_text=True)
    editor = veskor.editor(document)
    veskor.activate()
    veskor.focus(editor)
    key("ctrl+End")
    text = veskor.text(editor)
    key(letter)
    veskor.wait_text(editor, text + letter)
    veskor.process.send_signal(ending)
    code = veskor.wait_exit(timeout=30)
    check(code == -ending, f"after {ending.name} the program ended with {code}")
    check(text + letter in journal.journals().values(), f"the key typed just before {ending.name} is not in a journal")

    veskor = Veskor(executable, scratch)
    journal.answer(veskor, journal.question(veskor))
    veskor.wait_text(veskor.editor(document_named(veskor, UNTITLED, untitled_with_text=True)), text + letter)
    step(f"{ending.name} just after a key: the program ended as the signal ends it; the key came back")
    return veskor


def journal_follows_typing(veskor):
    """How soon after a key its journal holds it, and that the journal is written while typing goes on."""
    editor = veskor.editor(document_named(veskor, UNTITLED, untitled_with_text=True))
    veskor.activate()
    veskor.focus(editor)
    key("ctrl+End")
    text = veskor.text(editor)
    time.sleep(3)  # the last write long enough ago that the next one waits for nothing but the quiet
    key("y")
    pressed = time.monotonic()
    wait_for("the key in the journal", lambda: text + "y" in journal.journals().values())
    lag = time.monotonic() - pressed
    text += "y"

    sentence = "пішу далей без перапынку " * 16
    typing = subprocess.Popen(["xdotool", "type", "--delay", "25", "--clearmodifiers", sentence])
    started = time.monotonic()
    partial = None
    while typing.poll() is None and partial is None:
        held = next((t for t in journal.journals().values() if t and t.startswith(text)), text)
        if text != held and len(held) < len(text) + len(sentence):
            partial = (time.monotonic() - started, len(held) - len(text))
        time.sleep(0.05)
    typing.wait()
    veskor.wait_text(editor, text + sentence)
    check(partial is not None, f"while {len(sentence)} characters were typed, no journal held some of them")
    step(f"a key was in the journal {lag:.2f} s after it was typed; while typing went on, "
         f"{partial[1]} characters were in the journal {partial[0]:.1f} s after it began")


def unwritable_folder(veskor):
    """The journal folder replaced by a file: one clear message, typing goes on; back, the journal follows."""
    folder = journal.folder()
    os.rename(folder, folder + ".away")
    with open(folder, "w") as file:
        file.write("not a folder")
    editor = veskor.editor(document_named(veskor, UNTITLED, untitled_with_text=True))
    veskor.activate()
    veskor.focus(editor)
    key("ctrl+End")
    text = veskor.text(editor)
    key("z")
    box = veskor.wait_window(veskor.at.ROLE_ALERT, "Veskor")
    said = journal.question_lines(veskor, box)
    check("Не ўдаецца запісаць журнал незахаванага тэксту" in said and folder in said, f"the message says {said!r}")
    journal.dismiss(veskor, box)
    veskor.activate()
    veskor.focus(editor)
    type_text("zz")
    veskor.wait_text(editor, text + "zzz")
    journal.check_no_question(veskor, wait=8.0)
    step("the journal folder made a file: one message, and the typing went on")

    os.remove(folder)
    os.rename(folder + ".away", folder)
    veskor.focus(editor)
    key("z")
    wait_for("the journal to follow again", lambda: text + "zzzz" in journal.journals().values())
    step("the folder back: the journal follows the typing again")


def two_programs(veskor, executable, scratch):
    mine = sorted(journal.journals())
    second = Veskor(executable, scratch)
    journal.check_no_question(second)
    check(sorted(journal.journals()) == mine, "the second program changed the first one's journals")
    second.activate()
    key("F1")
    second.wait_window(second.at.ROLE_ALERT, "Veskor")
    key("Return")
    code = second.wait_exit(timeout=30)
    check(code == 0, f"the second program exited with {code}")
    check(sorted(journal.journals()) == mine, "the second program's exit changed the first one's journals")
    step("a second program beside the first does not offer the first one's journals, nor takes them at its exit")


def clean_exit(veskor):
    veskor.activate()
    key("F1")
    veskor.wait_window(veskor.at.ROLE_ALERT, "Veskor")
    key("Return")
    while veskor.process.poll() is None:
        try:
            box = wait_for("a close question", lambda: next((w for w in veskor.windows()
                                                             if w.getRole() == veskor.at.ROLE_ALERT
                                                             and w.name == "Пацверджанне"), None), timeout=10)
        except Failure:
            break
        veskor.press(veskor.one(box, veskor.at.ROLE_PUSH_BUTTON, "Не"))
        veskor.wait_gone(box, "the close question")
    code = veskor.wait_exit(timeout=30)
    check(code == 0, f"the program exited with {code}")
    left = os.listdir(journal.folder())
    check(left == [], f"a clean exit left {left} in the journal folder")
    step("Exit with Не for each window left no journal and no lock")


def display_ends(executable, scratch):
    """The X server goes away under the program just after a key, as at the end of a session."""
    with open(os.path.join(scratch, "second-xvfb.log"), "w") as log:
        server, display = start_display(log)
    own = os.environ["DISPLAY"]
    os.environ["DISPLAY"] = display  # for the program and for xdotool
    try:
        subprocess.run(["setxkbmap", "-display", display, "-layout", "us,by"], check=True, timeout=30)
        veskor = Veskor(executable, scratch)
        journal.check_no_question(veskor)
        veskor.activate()
        editor = veskor.editor(veskor.documents()[0])
        veskor.focus(editor)
        text = "Да канца сесіі"
        type_text(text)
        veskor.wait_text(editor, text)
        end_group(server)
        code = veskor.wait_exit(timeout=30)
    finally:
        end_group(server)
        os.environ["DISPLAY"] = own
    check(text in journal.journals().values(), f"the text typed before the display went is not in a journal: "
                                               f"{journal.journals()!r}")
    step(f"the display went away just after the typing: the program ended ({code}) with the text in its journal")

    veskor = Veskor(executable, scratch)
    journal.answer(veskor, journal.question(veskor))
    veskor.wait_text(veskor.editor(document_named(veskor, UNTITLED, untitled_with_text=True)), text)
    step("the text came back")
    return veskor


def unreadable_journals(executable, scratch, whole):
    """A cut journal and a file that is none of ours, where the next start looks: told by name, left alone."""
    left = {"0000dead-1.journal": whole[:-7], "0000dead-2.journal": b"<html><body>not a journal</body></html>\n"}
    for name, data in left.items():
        with open(os.path.join(journal.folder(), name), "wb") as file:
            file.write(data)
    veskor = Veskor(executable, scratch)
    try:
        box = veskor.wait_window(veskor.at.ROLE_ALERT, "Veskor")
        said = journal.question_lines(veskor, box)
        check(all(name in said for name in left), f"the message does not name both journals: {said!r}")
        journal.dismiss(veskor, box)
        journal.check_no_question(veskor)
        for name, data in left.items():
            with open(os.path.join(journal.folder(), name), "rb") as file:
                check(file.read() == data, f"{name} was changed")
        step("a cut journal and a foreign file were told by name and left as they were")
    finally:
        veskor.close()


def main(executable, scratch):
    seed = int(os.environ.get("VESKOR_E2E_SEED", random.randrange(1 << 30)))
    print(f"seed: {seed}", flush=True)
    rng = random.Random(seed)
    veskor = None
    try:
        veskor, expected = killed_while_typing(executable, scratch, rng)
        veskor = killed_while_saving(veskor, executable, scratch, rng, expected)
        for ending, letter in ((signal.SIGTERM, "x"), (signal.SIGHUP, "h"), (signal.SIGINT, "i")):
            veskor = ended_after_a_key(veskor, executable, scratch, ending, letter)
        journal_follows_typing(veskor)
        unwritable_folder(veskor)
        two_programs(veskor, executable, scratch)
        whole = next(open(os.path.join(journal.folder(), n), "rb").read() for n in journal.journals())
        clean_exit(veskor)
        veskor = display_ends(executable, scratch)
        clean_exit(veskor)
        unreadable_journals(executable, scratch, whole)
    finally:
        if veskor:
            veskor.close()
    return 0


if __name__ == "__main__":
    run(main, timeout=280)
