"""A real X display for driving the built program from outside.

`run(main, timeout)` is the entry point of every script here. Started by CTest, it brings up its own
Xvfb with a US and Belarusian keymap, runs the script again inside `dbus-run-session` (so the
accessibility bus is ours alone), and afterwards ends every process it started. Inside, `main()`
reaches the program through `Veskor` (program.py): keys through xdotool, the clipboard through
xclip, widgets through the AT-SPI tree. Exit codes: 0 passed, 1 failed, 77 skipped (a tool is missing).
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
    """Ends the process group that process leads, with whatever still runs in it: a member that
    outlives the leader (the program, when the script leading it went first) is killed too."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(process.pid, sig)
        except ProcessLookupError:
            break
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            pass
    process.wait()


def stop_on_signal(signum, frame):
    """A SIGTERM or SIGHUP ends the run as Ctrl+C does: through the clean-up below."""
    raise KeyboardInterrupt


def outer(executable, timeout):
    reason = missing_prerequisite(executable)
    if reason:
        print(f"SKIP: {reason}")
        return SKIP
    for sig in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, stop_on_signal)
    scratch = tempfile.mkdtemp(prefix="veskor-e2e-")
    runtime = os.path.join(scratch, "runtime")
    os.mkdir(runtime, 0o700)
    env = {k: v for k, v in os.environ.items() if not k.startswith(("DBUS_", "AT_SPI"))}
    state = os.path.join(scratch, "state")  # the program's recovery journals, apart from the user's
    os.mkdir(state, 0o700)
    env.update({INNER: "1", "XDG_RUNTIME_DIR": runtime, "XDG_STATE_HOME": state, "VESKOR_E2E_SCRATCH": scratch})
    server = session = None
    try:
        with open(os.path.join(scratch, "xvfb.log"), "w") as log:
            server, env["DISPLAY"] = start_display(log)
        # Every letter typed must be on the keymap: a key that xdotool remaps on the fly races the
        # program's reading of the new map and loses characters.
        subprocess.run(["setxkbmap", "-display", env["DISPLAY"], "-layout", "us,by"], check=True, timeout=30)
        session = subprocess.Popen(["dbus-run-session", "--", sys.executable, *sys.argv], env=env,
                                   start_new_session=True)
        try:
            return session.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            print(f"FAIL: the run took more than {timeout} s")
            return 1
    except Failure as failure:
        print(f"FAIL: {failure}")
        return 1
    except KeyboardInterrupt:
        print("interrupted: ending what the run started", flush=True)
        return 130
    finally:
        # The session and the display run in groups of their own, which no Ctrl+C reaches: they are
        # ended here, and a second Ctrl+C does not cut that short.
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            signal.signal(sig, signal.SIG_IGN)
        for process in (session, server):
            if process:
                end_group(process)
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
    """Counts a script's steps: after each, a screenshot named after the script and the step's number, and an ok line."""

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
        windows = xdotool("search", "--all", "--onlyvisible", "--pid", str(pid), "--name", ".").split()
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
