#!/usr/bin/env bash
# Runs every fuzzer for a while: ./fuzz.sh [seconds per fuzzer, default 60]
# Builds the fuzzers alone (build-fuzz/) with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer.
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
