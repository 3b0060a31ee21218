# Shared by scripts/run, scripts/test and scripts/bench: packages, configure, build.
# Sourced, not run.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"

# What building and running need, as Debian 12 packages.
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-l10n-tools
    libgl-dev libcurl4-openssl-dev libpugixml-dev rapidjson-dev ca-certificates xdg-utils libxcb1-dev
    libuchardet-dev)
# What the tests need beyond that.
TEST_PACKAGES=(python3 clang-format curl openssl desktop-file-utils appstream dpkg-dev binutils lintian x11-apps
    xvfb xauth openbox trayer xdotool x11-utils libx11-dev dbus-daemon dbus-bin xfwm4 xfce4-panel xfconf
    at-spi2-core python3-pyatspi weston qt6-wayland adwaita-qt6 qt6-gtk-platformtheme)
# What scripts/fuzz needs: clang with libFuzzer and the sanitizer runtimes.
FUZZ_PACKAGES=(clang libclang-rt-14-dev llvm python3)

# The named packages that are not installed, with one look at the package database.
missing_packages() {
    local installed
    installed=$(dpkg-query -W -f='${Package} ${Status}\n' "$@" 2>/dev/null | awk '/ install ok installed$/ { print $1 }' || true)
    local package
    for package in "$@"; do
        grep -qxF "$package" <<<"$installed" || echo "$package"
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

# Whether the CMake cache in BUILD_DIR already holds every -DNAME=VALUE or -DNAME:TYPE=VALUE given.
cache_holds() {
    local setting name value
    for setting in "$@"; do
        [[ "$setting" =~ ^-D([A-Za-z0-9_]+)(:[A-Z]+)?=(.*)$ ]] || return 1
        name=${BASH_REMATCH[1]} value=${BASH_REMATCH[3]}
        grep -qxF -- "$value" <(sed -n "s/^$name:[A-Z]*=//p" "$BUILD_DIR/CMakeCache.txt") || return 1
    done
}

# How many compilers may run at once: one per core, but no more than the free memory holds
# (a compiler of the test files takes about half a gigabyte). TOVRIN_JOBS overrides it.
build_jobs() {
    if [ -n "${TOVRIN_JOBS:-}" ]; then
        echo "$TOVRIN_JOBS"
        return
    fi
    local cores available_kb by_memory
    cores=$(nproc)
    available_kb=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo 2>/dev/null)
    by_memory=$(( ${available_kb:-0} / 700000 ))
    [ "$by_memory" -lt 1 ] && by_memory=1
    [ "$by_memory" -lt "$cores" ] && echo "$by_memory" || echo "$cores"
}

# Configures BUILD_DIR from a configure preset of CMakePresets.json, named first, when the folder is
# new, when the extra -D settings are not in its cache yet or when the presets changed since; then
# builds BUILD_TARGET (default: everything). BUILD_DIR takes the place of the preset's folder, and a
# folder configured by hand keeps its generator. When nothing changed this costs only the build
# tool's check.
configure_and_build() {
    local preset=$1
    shift
    local cache="$BUILD_DIR/CMakeCache.txt" generator=()
    [ -f "$cache" ] && generator=(-G "$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$cache")")
    if [ ! -f "$cache" ] || [ "$ROOT/CMakePresets.json" -nt "$cache" ] || ! cache_holds "$@" ||
        { [ ! -f "$BUILD_DIR/build.ninja" ] && [ ! -f "$BUILD_DIR/Makefile" ]; }; then
        cmake -S "$ROOT" --preset "$preset" -B "$BUILD_DIR" "${generator[@]}" "$@" >/dev/null
    fi
    cmake --build "$BUILD_DIR" --parallel "$(build_jobs)" ${BUILD_TARGET:+--target "$BUILD_TARGET"}
}

# Gives what runs next a home and a runtime folder of its own, removed on exit, and no real display
# or session bus: tests and benchmarks that make windows or servers touch nothing of the user's.
use_scratch_home() {
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    mkdir -p "$scratch/home" "$scratch/runtime"
    chmod 700 "$scratch/runtime"
    export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=offscreen
    unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
}
