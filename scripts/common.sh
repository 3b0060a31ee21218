# Shared by scripts/run, scripts/test and scripts/bench: packages, configure, build.
# Sourced, not run.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"

# What building and running need, as Debian 12 packages.
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
    libcurl4-openssl-dev libpugixml-dev ca-certificates xdg-utils)
# What the tests need beyond that.
TEST_PACKAGES=(python3 clang-format curl desktop-file-utils appstream dpkg-dev binutils
    xvfb xauth openbox trayer xdotool x11-utils libx11-dev)
# What scripts/fuzz needs: clang with libFuzzer and the sanitizer runtimes.
FUZZ_PACKAGES=(clang libclang-rt-14-dev llvm python3)

missing_packages() {
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || echo "$package"
    done
}

# Installs whatever of the named packages is missing (as root), or names them and stops.
ensure_packages() {
    local missing
    missing=$(missing_packages "$@")
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages; install them with: sudo apt-get install $(echo $missing)" >&2
        exit 1
    fi
    echo "Installing: $(echo $missing)"
    export DEBIAN_FRONTEND=noninteractive
    # The package lists may be stale on a fresh machine: refresh them once if the install fails.
    # shellcheck disable=SC2086
    apt-get install -y -q --no-install-recommends $missing >/dev/null ||
        { apt-get update -q >/dev/null && apt-get install -y -q --no-install-recommends $missing >/dev/null; } ||
        { echo "apt-get could not install: $(echo $missing)" >&2; exit 1; }
}

# Configures (once) and builds into BUILD_DIR. Extra arguments go to the configure step.
configure_and_build() {
    if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
        cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja "$@" >/dev/null
    elif [ $# -gt 0 ]; then
        cmake "$BUILD_DIR" "$@" >/dev/null
    fi
    cmake --build "$BUILD_DIR" --parallel "$(nproc)"
}
