#!/usr/bin/env bash
# Runs every fuzzer for a while: ./fuzz.sh [seconds per fuzzer, default 60] [first seed of the editor oracle]
# Builds the fuzzers alone (build-fuzz/) with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer. The editor oracle (tests/fuzz/editororacle) runs last: it
# tells which of its open findings now pass, then tries fresh seeds (from the clock unless
# given) and keeps each new fault, shrunk, in build-fuzz/findings/editororacle. Kinds of
# difference in EDITOR_ORACLE_IGNORE (by commas: rows,scroll...) are not compared, so that
# a run can look past an open fault that shows in most sessions; EDITOR_ORACLE_OPERATIONS=text
# leaves out the operations that hang on where rows start (clicks, Up, Down, Home, End...),
# EDITOR_ORACLE_OPERATIONS=pages draws mostly Up, Down, Page Up and Page Down, and
# EDITOR_ORACLE_OPERATIONS=mouse makes most of them clicks, drags and the wheel.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
# The distribution's default clang and the sanitizer and libFuzzer runtimes of that same version.
veskor_install "${VESKOR_BUILD_PACKAGES[@]}" clang libclang-rt-dev
seconds=${1:-60}
build="$VESKOR_ROOT/build-fuzz"
veskor_build "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DVESKOR_FUZZ=ON -DVESKOR_SANITIZE=ON -- fuzzers
# Leaks are still found, except what the system libraries keep until exit.
export LSAN_OPTIONS=suppressions=$VESKOR_ROOT/tests/sanitizers/lsan.supp:print_suppressions=0
for fuzzer in "$build"/tests/fuzz/*_fuzzer; do
    name=$(basename "$fuzzer" _fuzzer)
    work="$build/corpus/$name"
    mkdir -p "$work"
    echo "fuzzing $name for ${seconds}s"
    # New inputs go to the work folder; the committed corpus is only read.
    QT_QPA_PLATFORM=offscreen "$fuzzer" -max_total_time="$seconds" "$work" "$VESKOR_ROOT/tests/fuzz/corpus/$name"
done

veskor_runtime_dir
oracle="$build/tests/fuzz/editor_oracle"
# A crash is a signal to the oracle, which runs each session in a child; leaks are not its concern.
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=0
echo "the editor oracle's open findings"
QT_QPA_PLATFORM=offscreen "$oracle" replay --report "$VESKOR_ROOT/tests/fuzz/findings/editororacle"
echo "fuzzing the editor against its oracle for ${seconds}s"
QT_QPA_PLATFORM=offscreen "$oracle" fuzz "$seconds" "$build/findings/editororacle" ${2:+"$2"} \
    --known="$VESKOR_ROOT/tests/fuzz/findings/editororacle"
