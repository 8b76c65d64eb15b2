#!/usr/bin/env bash
# Installs what is missing, builds Veskor and starts it.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
veskor_install "${VESKOR_BUILD_PACKAGES[@]}"
veskor_build "$VESKOR_ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
exec "$VESKOR_ROOT/build/app/veskor"
