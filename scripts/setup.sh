# Shared by run.sh, test.sh, bench.sh and fuzz.sh: install what is missing, then configure and build.
# Usage: source scripts/setup.sh; veskor_install <package>...
#        veskor_build <build-dir> [cmake args] [-- targets]; veskor_runtime_dir

veskor_install() {
    local missing=()
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

VESKOR_BUILD_PACKAGES=(cmake g++ make pkg-config qt6-base-dev qt6-base-private-dev qt6-base-dev-tools qt6-l10n-tools qt6-tools-dev libgl-dev
                       libacl1-dev libattr1-dev zlib1g-dev
                       fonts-liberation2 fonts-dejavu-core)

# Each script has a build tree of its own, so that one never rebuilds another's with other options.
veskor_build() {
    local dir=$1; shift
    local options=() targets=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do options+=("$1"); shift; done
    [ $# -gt 0 ] && shift && targets=(--target "$@")
    cmake -S "$VESKOR_ROOT" -B "$dir" "${options[@]}" >/dev/null
    cmake --build "$dir" --parallel "$(nproc)" "${targets[@]}"
}

# Qt wants a private runtime folder; when the session has none, one is made and removed at exit.
veskor_runtime_dir() {
    [ -n "${XDG_RUNTIME_DIR:-}" ] && return 0
    XDG_RUNTIME_DIR=$(mktemp -d)
    export XDG_RUNTIME_DIR
    trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
}

VESKOR_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
