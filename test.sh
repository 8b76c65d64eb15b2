#!/usr/bin/env bash
# Installs what is missing, builds Veskor with its tests and runs every test.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
VESKOR_TEST_PACKAGES=(xvfb xauth xdotool x11-xkb-utils imagemagick desktop-file-utils appstream)
veskor_install "${VESKOR_BUILD_PACKAGES[@]}" "${VESKOR_TEST_PACKAGES[@]}"
veskor_build "$VESKOR_ROOT/build" -DCMAKE_BUILD_TYPE=Debug -DVESKOR_WERROR=ON
cd "$VESKOR_ROOT/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)"
