#!/usr/bin/env bash
# Builds Veskor in Release with its benchmarks (build-bench/) and runs them on the offscreen platform.
# Usage: ./bench.sh [--smoke] [Google Benchmark options, e.g. --benchmark_filter=load]
#   --smoke  small documents and one iteration each: proves every case runs, in seconds.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
veskor_install "${VESKOR_BUILD_PACKAGES[@]}" libbenchmark-dev
veskor_build "$VESKOR_ROOT/build-bench" -DCMAKE_BUILD_TYPE=Release -DVESKOR_WERROR=ON \
    -DVESKOR_BUILD_BENCHMARKS=ON -DBUILD_TESTING=OFF

export QT_QPA_PLATFORM=offscreen
veskor_runtime_dir
echo "bench: $(nproc) cores, platform $QT_QPA_PLATFORM"
# Not exec: the runtime folder is removed when this script ends.
"$VESKOR_ROOT/build-bench/bench/veskor_bench" "$@"
