#!/usr/bin/env python3
"""Compiles the program's sources for Windows, syntax only: the Windows branches stay buildable.

Usage: scripts/windowscheck.py BUILD-DIR   (a configured tree with compile_commands.json)

Each translation unit of the program (not the tests) is compiled as BUILD-DIR compiles it, with the
same defines and Qt's headers, but by MinGW-w64's g++ (Debian package g++-mingw-w64-x86-64-posix),
which defines _WIN32: Qt then defines Q_OS_WIN and not Q_OS_UNIX, and the system headers are Windows'.
-fsyntax-only: nothing is linked, since Debian has no Qt for Windows to link with.
"""

import json
import os
import shlex
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

COMPILER = "x86_64-w64-mingw32-g++-posix"
# Built only where files have owners, ACLs and extended attributes (if(UNIX) in files/CMakeLists.txt),
# and where the program is ended by signals (if(UNIX) in app/CMakeLists.txt).
UNIX_ONLY = {"files/fileidentity.cpp", "files/inplacewriter.cpp", "files/posixio.cpp", "app/endsignals.cpp"}
# The folders whose sources are not the program's own.
NOT_PROGRAM = ("tests/", "bench/")


def windows_command(entry):
    """The tree's command with the compiler swapped, no output file and no Linux-only options."""
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    kept, skip = [], False
    for arg in args[1:]:
        if skip:
            skip = False
        elif arg in ("-o", "-c"):
            skip = True
        elif arg != "-fPIC" and arg != entry["file"]:
            kept.append(arg)
    return [COMPILER, "-fsyntax-only", *kept, entry["file"]]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.split("\n\n")[1])
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if shutil.which(COMPILER) is None:
        sys.exit(f"windowscheck: {COMPILER} is not installed (Debian package g++-mingw-w64-x86-64-posix)")
    with open(os.path.join(sys.argv[1], "compile_commands.json")) as database:
        entries = json.load(database)
    build = os.path.realpath(sys.argv[1])
    units = {}
    for entry in entries:
        # What the tree generates (moc, rcc) goes by its place in the tree, as tests/app/..._autogen.
        path = os.path.realpath(entry["file"])
        source = os.path.relpath(path, build if path.startswith(build + os.sep) else root)
        if not source.startswith(NOT_PROGRAM):
            units[source] = entry
    stale = UNIX_ONLY - units.keys()
    if stale:
        sys.exit(f"windowscheck: not in the tree any more: {', '.join(sorted(stale))}; update UNIX_ONLY")

    def check(source):
        entry = units[source]
        result = subprocess.run(windows_command(entry), cwd=entry["directory"], capture_output=True, text=True)
        return source, result

    failed = 0
    chosen = sorted(units.keys() - UNIX_ONLY)
    with ThreadPoolExecutor(len(os.sched_getaffinity(0))) as pool:  # as nproc counts
        for source, result in pool.map(check, chosen):
            if result.returncode != 0 or result.stderr:
                failed += result.returncode != 0
                print(f"windowscheck: {source}:\n{result.stderr}", end="")
    print(f"windowscheck: {len(chosen) - failed} of {len(chosen)} sources compile for Windows"
          f" (syntax only, {COMPILER})")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
