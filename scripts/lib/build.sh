# shellcheck shell=bash
# Shared by scripts/test and scripts/run (sourced, not run): the build of
# FenrikStudio with its tests and benchmarks into <root>/build with Ninja.

# Compiler cache settings shared by every build of the checkout.
fenrik_build_environment() {
    local root="$1"
    export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
    # Precompiled headers and ccache need these to share results between builds.
    export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
    # Every CI run builds a fresh clone in another folder: hash paths relative to
    # the checkout so earlier builds' results are reused.
    export CCACHE_BASEDIR="$root"
    export CCACHE_NOHASHDIR=1
}

# Configures and builds <root>/build; prints the build wall time.
fenrik_build() {
    local root="$1"
    local jobs
    jobs="$(nproc)"
    fenrik_build_environment "$root"
    local start
    start=$(date +%s)
    cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$root/build" -j "$jobs"
    echo "build wall time: $(($(date +%s) - start)) s"
}
