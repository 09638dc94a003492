# shellcheck shell=bash
# Shared by scripts/test and scripts/run (sourced, not run): the build of
# FenrikStudio with its tests and benchmarks into <root>/build with Ninja.
#
# FENRIK_CMAKE_ARGS adds configure options, e.g. "-DFENRIK_UNITY=none" for
# quick one-file rebuilds or "-DFENRIK_DEBUG_INFO=OFF" as CI builds.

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
    # rcc stamps each resource with its file's time, which a fresh clone
    # changes; a fixed stamp keeps the generated sources in the cache.
    export QT_RCC_SOURCE_DATE_OVERRIDE="${QT_RCC_SOURCE_DATE_OVERRIDE:-1}"
}

# Milliseconds since the epoch, for stage times.
fenrik_now() {
    echo $(($(date +%s%N) / 1000000))
}

# Prints "<stage> wall time: <seconds> s" for a stage that started at $2 and
# records it for fenrik_stage_summary.
FENRIK_STAGES=()
fenrik_stage_time() {
    local ms=$(($(fenrik_now) - $2))
    local text
    text=$(printf '%d.%d' $((ms / 1000)) $((ms % 1000 / 100)))
    echo "$1 wall time: $text s"
    FENRIK_STAGES+=("$1 $text")
}

# Prints every recorded stage time as one table.
fenrik_stage_summary() {
    local entry
    echo "stage wall times (s):"
    for entry in "${FENRIK_STAGES[@]}"; do
        printf '  %-14s %8s\n' "${entry% *}" "${entry##* }"
    done
}

# Configures <root>/build (once; later runs let Ninja re-run CMake when needed).
fenrik_configure() {
    local root="$1"
    shift
    local args=()
    # shellcheck disable=SC2206
    [ -n "${FENRIK_CMAKE_ARGS:-}" ] && args=(${FENRIK_CMAKE_ARGS})
    cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        "$@" "${args[@]}" >/dev/null
}

# Configures and builds <root>/build; prints the wall times.
fenrik_build() {
    local root="$1"
    shift
    local jobs start
    jobs="$(nproc)"
    fenrik_build_environment "$root"
    start=$(fenrik_now)
    fenrik_configure "$root" "$@"
    fenrik_stage_time configure "$start"
    start=$(fenrik_now)
    cmake --build "$root/build" -j "$jobs"
    fenrik_stage_time build "$start"
}
