#!/usr/bin/env bash
# Installs what is missing, builds Veskor with its tests and runs every test:
# once in a normal build, once more with AddressSanitizer and UndefinedBehaviorSanitizer.
# Between the two, one quick round of the benchmarks proves they still build and run.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
VESKOR_TEST_PACKAGES=(xvfb xauth xdotool x11-xkb-utils x11-utils xclip imagemagick desktop-file-utils appstream
                      python3-pyatspi at-spi2-core dbus-daemon openbox)
veskor_install "${VESKOR_BUILD_PACKAGES[@]}" "${VESKOR_TEST_PACKAGES[@]}"

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"

veskor_build "$VESKOR_ROOT/build" -DCMAKE_BUILD_TYPE=Debug -DVESKOR_WERROR=ON
(cd "$VESKOR_ROOT/build" && ctest --output-on-failure --parallel "$(nproc)")

# Timings of a smoke round mean nothing; only a crash or a failed case fails it.
"$VESKOR_ROOT/bench.sh" --smoke

veskor_build "$VESKOR_ROOT/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DVESKOR_WERROR=ON -DVESKOR_SANITIZE=ON
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export LSAN_OPTIONS=suppressions=$VESKOR_ROOT/tests/sanitizers/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
(cd "$VESKOR_ROOT/build-sanitize" && ctest --output-on-failure --parallel "$(nproc)")
