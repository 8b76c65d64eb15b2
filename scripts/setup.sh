# Shared by run.sh, test.sh, bench.sh and fuzz.sh: install what is missing, then configure and build.
# Usage: source scripts/setup.sh; veskor_install <package>...
#        veskor_build <build-dir> [cmake args] [-- targets]; veskor_build_release; veskor_runtime_dir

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
    # Through env, since sudo drops the caller's environment.
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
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

# The Release tree of run.sh, which the Debian package is made from: veskor_build_release [-- targets]
veskor_build_release() {
    veskor_build "$VESKOR_ROOT/build-release" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@"
}

# The package's file as CPack names it: build-release/veskor_<version>_<architecture>.deb
veskor_package_file() {
    local version
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$VESKOR_ROOT/build-release/CMakeCache.txt")
    echo "$VESKOR_ROOT/build-release/veskor_${version}_$(dpkg --print-architecture).deb"
}

# Qt wants a private runtime folder; when the session has none, one is made and removed at exit.
veskor_runtime_dir() {
    [ -n "${XDG_RUNTIME_DIR:-}" ] && return 0
    XDG_RUNTIME_DIR=$(mktemp -d)
    export XDG_RUNTIME_DIR
    trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
}

VESKOR_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
