"""A real X display for driving the built program from outside.

`run(main, timeout)` is the entry point of every script here. Started by CTest, it brings up its own
Xvfb with a US and Belarusian keymap, runs the script again inside `dbus-run-session` (so the
accessibility bus is ours alone), and afterwards ends every process it started. Inside, `main()`
reaches the program through `Veskor`: keys through xdotool, the clipboard through xclip, widgets
through the AT-SPI tree. Exit codes: 0 passed, 1 failed, 77 skipped (a tool is missing).
"""

import importlib.util
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
INNER = "VESKOR_E2E_INNER"

# Debian package of each tool the scripts call.
TOOLS = {"Xvfb": "xvfb", "setxkbmap": "x11-xkb-utils", "dbus-run-session": "dbus-daemon", "xprop": "x11-utils",
         "xdotool": "xdotool", "xclip": "xclip", "convert": "imagemagick"}


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(what, probe, timeout=20.0, interval=0.05):
    """Polls probe() until it returns something true; returns that, or fails naming what."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            value = probe()
        except Exception:  # the tree changes under us while a window comes or goes
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


# Outside: the display and the session bus.

def missing_prerequisite(executable):
    if not os.access(executable, os.X_OK):
        return f"{executable} is not built"
    for tool, package in TOOLS.items():
        if shutil.which(tool) is None:
            return f"{tool} is not installed (Debian package {package})"
    if importlib.util.find_spec("pyatspi") is None:
        return f"{sys.executable} cannot import pyatspi (Debian package python3-pyatspi)"
    if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        return "the accessibility bus is not installed (Debian package at-spi2-core)"
    return None


def start_display(log):
    """Xvfb on a free display; with -displayfd the server picks it, so parallel runs never clash."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                               "-nolisten", "tcp", "-noreset"],
                              pass_fds=(write_end,), stdout=log, stderr=log, start_new_session=True)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    check(number, "Xvfb did not start")
    return server, ":" + number


def end_group(process):
    """Ends the process group that process leads, with whatever still runs in it."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(process.pid, sig)
        except ProcessLookupError:
            break
        try:
            process.wait(timeout=5)
            break
        except subprocess.TimeoutExpired:
            continue
    process.wait()


def outer(executable, timeout):
    reason = missing_prerequisite(executable)
    if reason:
        print(f"SKIP: {reason}")
        return SKIP
    scratch = tempfile.mkdtemp(prefix="veskor-e2e-")
    runtime = os.path.join(scratch, "runtime")
    os.mkdir(runtime, 0o700)
    env = {k: v for k, v in os.environ.items() if not k.startswith(("DBUS_", "AT_SPI"))}
    env.update({INNER: "1", "XDG_RUNTIME_DIR": runtime, "VESKOR_E2E_SCRATCH": scratch})
    server = None
    try:
        with open(os.path.join(scratch, "xvfb.log"), "w") as log:
            server, env["DISPLAY"] = start_display(log)
        # Every letter typed must be on the keymap: a key that xdotool remaps on the fly races the
        # program's reading of the new map and loses characters.
        subprocess.run(["setxkbmap", "-display", env["DISPLAY"], "-layout", "us,by"], check=True, timeout=30)
        session = subprocess.Popen(["dbus-run-session", "--", sys.executable, *sys.argv], env=env,
                                   start_new_session=True)
        try:
            code = session.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            print(f"FAIL: the run took more than {timeout} s")
            code = 1
        end_group(session)
        return code
    except Failure as failure:
        print(f"FAIL: {failure}")
        return 1
    finally:
        if server:
            end_group(server)
        shutil.rmtree(scratch, ignore_errors=True)


def run(main, timeout):
    """main(executable, scratch) runs inside the display; the executable is the first argument."""
    executable = os.path.abspath(sys.argv[1])
    if os.environ.get(INNER) != "1":
        sys.exit(outer(executable, timeout))
    try:
        code = main(executable, os.environ["VESKOR_E2E_SCRATCH"])
    except Failure as failure:
        print(f"FAIL: {failure}")
        code = 1
    sys.stdout.flush()
    sys.exit(code)


# Inside: another program's clipboard, the keyboard, the process.

class Clipboard:
    """The X11 CLIPBOARD selection, held by xclip the way another program would hold it."""

    def __init__(self):
        self.owners = []

    def offer(self, data, target):
        """Returns the owning process; it ends as soon as someone else takes the selection."""
        owner = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-t", target, "-i"],
                                 stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        owner.stdin.write(data)
        owner.stdin.close()
        self.owners.append(owner)
        wait_for(f"the clipboard to offer {target}", lambda: target in self.targets(), timeout=10)
        return owner

    def read(self, target):
        return subprocess.run(["xclip", "-selection", "clipboard", "-t", target, "-o"],
                              capture_output=True, timeout=10).stdout

    def targets(self):
        return self.read("TARGETS").decode().split()

    def close(self):
        for owner in self.owners:
            if owner.poll() is None:
                owner.kill()
            owner.wait()


def screenshot(name):
    """The whole screen as the user would see it, into $VESKOR_E2E_SHOTS if that names a folder."""
    folder = os.environ.get("VESKOR_E2E_SHOTS")
    if folder:
        subprocess.run(["import", "-window", "root", os.path.join(os.path.abspath(folder), name + ".png")],
                       check=True, timeout=60)


class Steps:
    """Calling it ends a step of a script: a screenshot named after the script and the step, and an "ok" line."""

    def __init__(self, script):
        self.script = script
        self.count = 0

    def __call__(self, name):
        self.count += 1
        screenshot(f"{self.script}-{self.count}")
        print(f"ok: {name}", flush=True)


def png_picture():
    return subprocess.run(["convert", "-size", "8x8", "xc:#1e90ff", "png:-"], capture_output=True,
                          check=True, timeout=30).stdout


def xdotool(*args):
    try:
        return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True,
                              timeout=60).stdout
    except subprocess.TimeoutExpired:
        raise Failure(f"xdotool {' '.join(args)} did not finish within 60 s")


def key(*names):
    xdotool("key", "--clearmodifiers", *names)


def type_text(text):
    xdotool("type", "--delay", "20", "--clearmodifiers", text)


def start_window_manager():
    """Openbox on our display, as a user's desktop frames, places and focuses the windows."""
    manager = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for("the window manager", lambda: "window id" in subprocess.run(
        ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True, timeout=10).stdout)
    return manager


def x_window(pid, caption):
    """The program's X window with that caption, as the window manager names it."""
    def probe():
        windows = xdotool("search", "--onlyvisible", "--pid", str(pid), "--name", ".").split()
        return next((w for w in windows if xdotool("getwindowname", w).strip() == caption), None)
    return wait_for(f"an X window {caption!r}", probe)


def caption(window):
    return xdotool("getwindowname", window).strip()


def outer_geometry(window):
    """x, y, width, height of the window with the window manager's frame around it."""
    info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True, timeout=10).stdout
    value = {k: int(re.search(rf"{k}:\s+(-?\d+)", info).group(1))
             for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")}
    extents = subprocess.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"], capture_output=True, text=True,
                             timeout=10).stdout
    left, right, top, bottom = (int(n) for n in re.findall(r"\d+", extents.partition("=")[2]))
    return (value["Absolute upper-left X"] - left, value["Absolute upper-left Y"] - top,
            value["Width"] + left + right, value["Height"] + top + bottom)


def memory_kib(pid):
    """The resident set now and its peak, from /proc."""
    fields = {}
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            name, _, value = line.partition(":")
            fields[name] = value
    return int(fields["VmRSS"].split()[0]), int(fields["VmHWM"].split()[0])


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
        window = xdotool("search", "--sync", "--onlyvisible", "--pid", str(self.process.pid),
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

    def labels(self, root):
        return [n.name for n in self.find_all(root, self.at.ROLE_LABEL)]
