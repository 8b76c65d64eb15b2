#!/usr/bin/env bash
# Installs what is missing, builds Veskor with its tests and runs them: every test in a Debug build
# (build-debug/); the program's sources compiled for Windows, syntax only; one quick round of the
# benchmarks (build-bench/), which proves they still build and run; the Debian package built from the
# Release tree (build-release/) and checked by lintian; and last, with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-sanitize/), every test but those that drive the real program
# on an X server (tests/e2e, tests/x11).
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
VESKOR_TEST_PACKAGES=(xvfb xauth xdotool x11-xkb-utils x11-utils xclip imagemagick desktop-file-utils appstream
                      python3-pyatspi at-spi2-core dbus-daemon openbox acl attr dpkg-dev file lintian
                      g++-mingw-w64-x86-64-posix libz-mingw-w64-dev)
veskor_install "${VESKOR_BUILD_PACKAGES[@]}" "${VESKOR_TEST_PACKAGES[@]}"

export QT_QPA_PLATFORM=offscreen
veskor_runtime_dir

veskor_build "$VESKOR_ROOT/build-debug" -DCMAKE_BUILD_TYPE=Debug -DVESKOR_WERROR=ON
(cd "$VESKOR_ROOT/build-debug" && ctest --output-on-failure --parallel "$(nproc)")

# The Windows branches, which no build here compiles otherwise.
"$VESKOR_ROOT/scripts/windowscheck.py" "$VESKOR_ROOT/build-debug"

# Timings of a smoke round mean nothing; only a crash or a failed case fails it.
"$VESKOR_ROOT/bench.sh" --smoke

veskor_build_release -- package
# Warnings and notes are shown; an error fails the run.
lintian --fail-on error --display-info "$(veskor_package_file)"

veskor_build "$VESKOR_ROOT/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DVESKOR_WERROR=ON -DVESKOR_SANITIZE=ON
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export LSAN_OPTIONS=suppressions=$VESKOR_ROOT/tests/sanitizers/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
(cd "$VESKOR_ROOT/build-sanitize" && ctest --output-on-failure --parallel "$(nproc)")
