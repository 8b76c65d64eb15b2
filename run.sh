#!/usr/bin/env bash
# Installs what is missing, builds Veskor in Release (build-release/) and starts it.
set -euo pipefail
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run.sh: Veskor needs a graphical session (neither DISPLAY nor WAYLAND_DISPLAY is set); without one: xvfb-run -a ./run.sh" >&2
    exit 1
fi
source "$(dirname "$0")/scripts/setup.sh"
veskor_install "${VESKOR_BUILD_PACKAGES[@]}"
veskor_build_release
veskor_runtime_dir
# Not exec: a runtime folder made here is removed when this script ends.
"$VESKOR_ROOT/build-release/app/veskor"
