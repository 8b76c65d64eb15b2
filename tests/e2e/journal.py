"""The recovery journals as the program leaves them on disk, and its start-up question, for the e2e scripts."""

import codecs
import os
import struct
import zlib

from desktop import Failure, check, key, wait_for, x_window, xdotool

MAGIC = b"VESKOR JOURNAL 1\n"
QUESTION = "Незахаваны тэкст"


def folder():
    return os.path.join(os.environ["XDG_STATE_HOME"], "veskor", "journal")


# Windows-1251 as the program's table has it (0x98 is U+0098), with LF standing for U+2029.
CODE_PAGE = "".join("\u2029" if b == 0x0A else bytes([b]).decode("cp1251", errors="ignore") or chr(b)
                    for b in range(256))


def text_of(path):
    """The text a journal file holds (LF between lines), or None when it is not a whole journal."""
    try:
        with open(path, "rb") as file:
            data = file.read()
    except OSError:
        return None
    head = len(MAGIC) + 12
    if not data.startswith(MAGIC) or len(data) < head + 4:
        return None
    fields, text = struct.unpack(">IQ", data[len(MAGIC):head])
    body = data[head:head + fields + text]
    if len(data) != head + fields + text + 4 or zlib.crc32(body) != struct.unpack(">I", data[-4:])[0]:
        return None
    text = body[fields:]
    # The text form is the last of the fields: 1 for the code page, 0 for UTF-8.
    decoded = codecs.charmap_decode(text, "strict", CODE_PAGE)[0] if body[fields - 1] == 1 else text.decode("utf-8")
    return decoded.replace("\u2029", "\n")


def journals():
    """Name to text of every journal in the folder."""
    try:
        names = sorted(n for n in os.listdir(folder()) if n.endswith(".journal"))
    except FileNotFoundError:
        return {}
    return {name: text_of(os.path.join(folder(), name)) for name in names}


def wait_journals(texts, timeout=20.0):
    """Waits until the journals on disk hold exactly these texts (in any order)."""
    def probe():
        return sorted(t for t in journals().values() if t is not None) == sorted(texts)
    try:
        wait_for(f"journals holding {len(texts)} texts", probe, timeout)
    except Failure:
        raise Failure(f"the journals hold {journals()!r}, expected {texts!r}")


def question(veskor, timeout=30.0):
    return veskor.wait_window(veskor.at.ROLE_ALERT, QUESTION, timeout)


def answer(veskor, box, button=None):
    """Enter on the question (its default), or a press of the named button."""
    if button is None:
        xdotool("windowfocus", "--sync", x_window(veskor.process.pid, box.name))
        key("Return")
    else:
        veskor.press(veskor.one(box, veskor.at.ROLE_PUSH_BUTTON, button))
    veskor.wait_gone(box, "the question")


def dismiss(veskor, box):
    """The press of a message's only button: its caption is the frame's, so Enter could reach the frame."""
    veskor.press(veskor.one(box, veskor.at.ROLE_PUSH_BUTTON))
    veskor.wait_gone(box, "the message")


def question_lines(veskor, box):
    return "\n".join(veskor.labels(box))


def check_no_question(veskor, wait=3.0):
    """No question comes within some seconds of the first window."""
    wait_for("the first document window", veskor.documents)
    try:
        wait_for("a question", lambda: any(w.getRole() == veskor.at.ROLE_ALERT for w in veskor.windows()), wait)
    except Failure:
        return
    check(False, f"a window came up: {[w.name for w in veskor.windows()]}")
