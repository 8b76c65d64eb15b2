# Shared by run.sh and test.sh: install what is missing, then configure and build.
# Usage: source scripts/setup.sh; veskor_install <package>...; veskor_build <build-dir> [cmake args]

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

VESKOR_BUILD_PACKAGES=(cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools qt6-l10n-tools qt6-tools-dev libgl-dev
                       libacl1-dev libattr1-dev
                       fonts-liberation2 fonts-dejavu-core)

veskor_build() {
    local dir=$1; shift
    cmake -S "$VESKOR_ROOT" -B "$dir" "$@" >/dev/null
    cmake --build "$dir" --parallel "$(nproc)"
}

VESKOR_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
