#!/usr/bin/env bash
# Builds Veskor in Release with its benchmarks and runs them on the offscreen platform.
# Usage: ./bench.sh [--smoke] [Google Benchmark options, e.g. --benchmark_filter=load]
#   --smoke  small documents and one iteration each: proves every case runs, in seconds.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
veskor_install "${VESKOR_BUILD_PACKAGES[@]}" libbenchmark-dev
veskor_build "$VESKOR_ROOT/build-bench" -DCMAKE_BUILD_TYPE=Release -DVESKOR_WERROR=ON \
    -DVESKOR_BUILD_BENCHMARKS=ON -DBUILD_TESTING=OFF

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
echo "bench: $(nproc) cores, platform $QT_QPA_PLATFORM"
exec "$VESKOR_ROOT/build-bench/bench/veskor_bench" "$@"
