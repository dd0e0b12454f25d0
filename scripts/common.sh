# Shared by scripts/test and scripts/demo: packages and the build.
# shellcheck shell=bash

LX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

LX_PACKAGES=(
    g++ cmake ninja-build ccache pkg-config
    qt6-base-dev libqt6opengl6-dev libqt6sql6-sqlite libsqlite3-dev libqt6sql6-psql libpq-dev
    qt6-multimedia-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
    qt6-image-formats-plugins libmuparser-dev libcurl4-openssl-dev
    fonts-liberation fonts-dejavu-core
    libgtest-dev libgmock-dev libbenchmark-dev
    postgresql pulseaudio python3-aiosmtpd poppler-utils xvfb xauth xdotool sqlite3 gdb nftables
    libhyphen-dev hyphen-nl wdutch espeak-ng libsodium-dev qt6-translations-l10n
)

lx_install_packages() {
    local missing=()
    local p
    for p in "${LX_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Ontbrekende pakketten (installeer ze als root): ${missing[*]}" >&2
        return 1
    fi
    echo "== installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# lx_build BUILD_DIR [extra cmake args...]
lx_build() {
    local dir=$1; shift
    local launcher=()
    if command -v ccache >/dev/null; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
        # Checkouts in other folders share the cache.
        export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$LX_ROOT} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
    fi
    cmake -S "$LX_ROOT" -B "$dir" -G Ninja "${launcher[@]}" "$@"
    # LX_BUILD_TARGET: one target instead of everything (scripts/demo: lx_programs).
    cmake --build "$dir" -j "${LX_JOBS:-$(nproc)}" ${LX_BUILD_TARGET:+--target "$LX_BUILD_TARGET"}
}
