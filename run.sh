#!/usr/bin/env bash
# Installs what is missing, builds Veskor in Release (build-release/) and starts it.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
veskor_install "${VESKOR_BUILD_PACKAGES[@]}"
veskor_build "$VESKOR_ROOT/build-release" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
exec "$VESKOR_ROOT/build-release/app/veskor"
