"""The built program on the display that desktop.py brings up, seen through its accessibility tree."""

import os
import re
import subprocess
import time

from desktop import INNER, Failure, check, key, run, wait_for, xdotool


class Veskor:
    """The built program, started on our display and seen through its accessibility tree."""

    def __init__(self, executable, cwd, call_timeout=60.0):
        """call_timeout: how long one question through the accessibility bus may wait for its answer."""
        import pyatspi
        self.at = pyatspi
        pyatspi.Atspi.set_timeout(int(call_timeout * 1000), 15000)
        # No platform named (CTest's offscreen one must not reach it) and no Wayland: Qt picks xcb on DISPLAY.
        env = {k: v for k, v in os.environ.items() if k not in (INNER, "QT_QPA_PLATFORM", "WAYLAND_DISPLAY")}
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        self.process = subprocess.Popen([executable], cwd=cwd, env=env)
        self.app = wait_for("the program on the accessibility bus", self._find_app)
        # Every question goes to the program itself: a cached name or state is known before it is shown.
        self.app.set_cache_mask(pyatspi.Atspi.Cache.NONE)
        self.app.clear_cache()
        self.frame = self.wait_window(pyatspi.ROLE_FRAME, "Veskor")

    def _find_app(self):
        for app in self.at.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == self.process.pid:
                return app
        return None

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()

    def wait_exit(self, timeout):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program still runs {timeout} s after it was told to exit")

    def activate(self, timeout=10.0):
        """Gives the X input focus to the frame, as a window manager would after start-up or a dialog.

        The keys reach the window under the pointer anyway, but only the active window's shortcuts work."""
        title = re.escape(self.frame.name)
        # --all: without it xdotool takes a window that meets any one condition, another program's frame too.
        window = xdotool("search", "--all", "--sync", "--onlyvisible", "--pid", str(self.process.pid),
                         "--name", f"^{title}$").split()[0]
        xdotool("windowfocus", "--sync", window)
        wait_for("the frame to be active", lambda: self.has(self.frame, self.at.STATE_ACTIVE), timeout)

    def round_trip(self):
        """Seconds until the program's user-interface thread answers one question (nothing cached)."""
        start = time.monotonic()
        self.extents(self.frame)
        return time.monotonic() - start

    # The tree.

    def has(self, node, state):
        return node.getState().contains(state)

    def find_all(self, root, role, name=None):
        """Shown descendants of root with that role (and name); hidden strips stay in the tree, unshown."""
        found = []

        def visit(node):
            for child in node:
                if child is None or not self.has(child, self.at.STATE_SHOWING):
                    continue
                if child.getRole() == role and (name is None or child.name == name):
                    found.append(child)
                visit(child)

        visit(root)
        return found

    def one(self, root, role, name=None, timeout=20.0):
        """Waits until exactly one shown node matches and returns it."""
        def probe():
            nodes = self.find_all(root, role, name)
            return nodes[0] if len(nodes) == 1 else None
        return wait_for(f"one shown {str(role)} named {name!r}", probe, timeout)

    def windows(self):
        return [w for w in self.app if w is not None and self.has(w, self.at.STATE_SHOWING)]

    def wait_window(self, role, name, timeout=20.0):
        def probe():
            return next((w for w in self.windows() if w.getRole() == role and w.name == name), None)
        try:
            return wait_for(f"a window {name!r}", probe, timeout)
        except Failure:
            shown = [(str(w.getRole()), w.name) for w in self.windows()]
            raise Failure(f"no {role} {name!r} among the windows {shown}")

    def wait_gone(self, node, what, timeout=20.0):
        def gone():
            try:
                return not self.has(node, self.at.STATE_SHOWING)
            except Exception:
                return True
        wait_for(f"{what} to go away", gone, timeout)

    def extents(self, node):
        return node.queryComponent().getExtents(self.at.DESKTOP_COORDS)

    def maximize(self, document):
        """Double-clicks the document window's title bar, as a user does to make room for the strips."""
        frame = self.extents(self.frame)
        box = self.extents(document)
        xdotool("mousemove", "--sync", str(box.x + box.width // 2), str(box.y + 8), "click", "--repeat", "2", "1")
        wait_for("the document window to fill the frame", lambda: self.extents(document).width >= frame.width - 8)

    def documents(self):
        """The document windows, the direct frames of the frame's MDI area."""
        area = next(c for c in self.frame if c is not None and c.getRole() == self.at.ROLE_LAYERED_PANE)
        return [w for w in area if w is not None and w.getRole() == self.at.ROLE_FRAME
                and self.has(w, self.at.STATE_SHOWING)]

    def editor(self, document):
        editors = [t for t in self.find_all(document, self.at.ROLE_TEXT)
                   if self.has(t, self.at.STATE_MULTI_LINE)]
        check(len(editors) == 1, f"{len(editors)} editors in the document window")
        return editors[0]

    def text(self, node, length=None):
        text = node.queryText()
        return text.getText(0, text.characterCount if length is None else length)

    def wait_text(self, node, expected, timeout=20.0):
        def probe():
            return self.text(node) == expected
        try:
            wait_for("the text", probe, timeout)
        except Failure:
            raise Failure(f"the text is {self.text(node)!r}, expected {expected!r}")

    def press(self, node):
        check(node.queryAction().doAction(0), f"{node.name!r} did not take the press")

    def click(self, node):
        """A mouse click on the middle of node: of stacked buttons it reaches the one on top, as a user's does."""
        box = self.extents(node)
        xdotool("mousemove", "--sync", str(box.x + box.width // 2), str(box.y + box.height // 2), "click", "1")

    def focus(self, node):
        check(node.queryComponent().grabFocus(), f"{node.name!r} did not take the focus")
        wait_for(f"{node.name!r} to have the focus", lambda: self.has(node, self.at.STATE_FOCUSED), timeout=10)

    def focused(self, root, role):
        return next((n for n in self.find_all(root, role) if self.has(n, self.at.STATE_FOCUSED)), None)

    def choose_to_open(self, path):
        """Ctrl+O and the file's name in the open dialog, which opens in the program's working folder."""
        key("ctrl+o")
        dialog = self.wait_window(self.at.ROLE_DIALOG, "Адчыніць")
        name = wait_for("the file name field to have the focus", lambda: self.focused(dialog, self.at.ROLE_TEXT))
        # Put in whole, not typed: the name of an existing file, typed fast, races the dialog's completer,
        # whose list can open again after the dialog has closed and then keeps the keyboard.
        name.queryEditableText().setTextContents(os.path.basename(path))
        wait_for("the file name", lambda: self.text(name) == os.path.basename(path))
        key("Return")

    def labels(self, root):
        return [n.name for n in self.find_all(root, self.at.ROLE_LABEL)]


def run_session(session, timeout):
    """Runs session(veskor, scratch) on one program started for it, which is ended after it."""
    def main(executable, scratch):
        veskor = Veskor(executable, scratch)
        try:
            session(veskor, scratch)
        finally:
            veskor.close()
        return 0
    run(main, timeout)
