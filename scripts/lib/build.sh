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

# Milliseconds of processor time this shell's finished children have used (user and system).
# Every stage waits for its commands, so the difference over a stage is the stage's work.
fenrik_cpu_now() {
    local stat ticks
    read -r stat </proc/$$/stat
    # Fields after the command name, which is in parentheses: cutime and cstime are 14 and 15.
    stat=${stat##*) }
    # shellcheck disable=SC2206
    local fields=($stat)
    ticks=$(getconf CLK_TCK)
    echo $(((fields[13] + fields[14]) * 1000 / ticks))
}

# Stage wall times are kept with an estimate of the same stage on two cores, the smallest
# machine CI may get: the wall time where the stage already ran on two, else its processor
# time spread over two cores, or the wall time where that is longer (tests that wait more than
# they compute). Stages not bound by processor time pass their own estimate.
FENRIK_STAGES=()
FENRIK_STAGE_WALL_START=0
FENRIK_STAGE_CPU_START=0
# Marks the start of a stage (call it directly, not in a subshell).
fenrik_stage_start() {
    FENRIK_STAGE_CPU_START=$(fenrik_cpu_now)
    FENRIK_STAGE_WALL_START=$(fenrik_now)
}

# Prints "<stage> wall time: <seconds> s" for the stage begun by the last fenrik_stage_start
# and records it for fenrik_stage_summary; $2, when given, is the stage's two-core estimate in
# milliseconds.
fenrik_stage_time() {
    local ms=$(($(fenrik_now) - FENRIK_STAGE_WALL_START))
    local cpu=$(($(fenrik_cpu_now) - FENRIK_STAGE_CPU_START))
    local two=${2:-}
    if [ -z "$two" ]; then
        two=$((cpu / 2))
        [ "$two" -lt "$ms" ] && two=$ms
        [ "$(nproc)" -le 2 ] && two=$ms
    fi
    echo "$1 wall time: $(fenrik_seconds "$ms") s"
    FENRIK_STAGES+=("$1|$ms|$two")
}

fenrik_seconds() {
    printf '%d.%d' $(($1 / 1000)) $(($1 % 1000 / 100))
}

# What each part of the run may take on two cores with a cold compiler cache, in minutes: CI
# must stay well inside its limit there. Parts are groups of stages.
FENRIK_SHARES=("build:configure,build,header checks:20" "fuzz:fuzz build,fuzz runs:8"
    "tsan:tsan build,tsan tests:4" "tests:tests:15")

# Prints every recorded stage time as one table with its two-core estimate, then each part
# of the run against its share; a part past its share is named.
fenrik_stage_summary() {
    local entry name ms two share part stages minutes total over=()
    echo "stage wall times (s), and on two cores (estimated where this machine has more):"
    for entry in "${FENRIK_STAGES[@]}"; do
        IFS='|' read -r name ms two <<<"$entry"
        printf '  %-14s %8s %8s\n' "$name" "$(fenrik_seconds "$ms")" "$(fenrik_seconds "$two")"
    done
    for share in "${FENRIK_SHARES[@]}"; do
        IFS=':' read -r part stages minutes <<<"$share"
        total=0
        for entry in "${FENRIK_STAGES[@]}"; do
            IFS='|' read -r name ms two <<<"$entry"
            case ",$stages," in *",$name,"*) total=$((total + two)) ;; esac
        done
        printf '  %-14s %8s min on two cores, share %s min\n' "$part" \
            "$(awk -v t="$total" 'BEGIN { printf "%.1f", t / 60000 }')" "$minutes"
        [ "$total" -gt $((minutes * 60000)) ] && over+=("$part")
    done
    if [ ${#over[@]} -gt 0 ]; then
        echo "PAST ITS SHARE on two cores: ${over[*]} (see the slowest entries above)"
    fi
    return 0
}

# Configures <root>/build (once; later runs let Ninja re-run CMake when needed).
fenrik_configure() {
    local root="$1"
    shift
    local args=()
    # shellcheck disable=SC2206
    [ -n "${FENRIK_CMAKE_ARGS:-}" ] && args=(${FENRIK_CMAKE_ARGS})
    # clang compiles the test programs nearly twice as fast as GCC and the libraries a little
    # faster; CC and CXX choose another compiler for a new build folder.
    CC="${CC:-clang}" CXX="${CXX:-clang++}" \
        cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        "$@" "${args[@]}" >/dev/null
}

# ThreadSanitizer builds go to <root>/build-tsan with clang and LLVM's OpenMP, whose Archer
# tool (libarcher, loaded by libomp itself) tells the sanitizer about OpenMP's barriers and
# locks; without it every parallel loop reads as a race. Only the programs labelled tsan are
# built and run there, with only the area sources they reach (tests/TsanSubsets.cmake): the
# sanitizer follows no thread that an uninstrumented library starts and synchronises (OCCT's
# TBB workers), so those programs keep such libraries out.
FENRIK_TSAN_OPTIONS="ignore_noninstrumented_modules=1 halt_on_error=0 history_size=3"

# True when clang builds and runs a ThreadSanitizer program with OpenMP here.
fenrik_tsan_available() {
    command -v clang++ >/dev/null || return 1
    local dir status=0
    dir="$(mktemp -d)"
    printf '#include <omp.h>\nint main() { int s = 0;\n#pragma omp parallel for reduction(+ : s)\nfor (int i = 0; i < 64; ++i) s += i;\nreturn s == 2016 ? 0 : 1; }\n' \
        >"$dir/probe.cpp"
    if clang++ -fsanitize=thread -fopenmp=libomp "$dir/probe.cpp" -o "$dir/probe" 2>/dev/null; then
        OMP_NUM_THREADS=2 TSAN_OPTIONS="$FENRIK_TSAN_OPTIONS" ARCHER_OPTIONS=verbose=1 \
            "$dir/probe" >"$dir/err" 2>&1 || status=1
        # Without Archer libomp's barriers are invisible and the run is no check at all.
        grep -q "Archer detected" "$dir/err" || status=1
    else
        status=1
    fi
    rm -rf "$dir"
    return $status
}

# Configures <root>/build-tsan (once, as fenrik_configure does): every object instrumented,
# line tables for the reports, no benchmarks.
fenrik_configure_tsan() {
    local root="$1"
    shift
    local opt="-O2 -gline-tables-only -DNDEBUG"
    CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-tsan" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENRIK_DEBUG_INFO=ON -DFENRIK_BUILD_BENCH=OFF \
        -DFENRIK_TSAN=ON "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$opt" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$opt" \
        -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
        -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread \
        "$@" >/dev/null
}

# Builds the programs labelled tsan in <root>/build-tsan with <jobs> jobs, and only them.
fenrik_build_tsan() {
    local root="$1" jobs="$2"
    local programs
    mapfile -t programs < <(cd "$root/build-tsan" && ctest -N -L '^tsan$' |
        sed -n 's/^ *Test *#[0-9]*: \([A-Za-z0-9_]*\)\..*/\1/p' | sort -u)
    if [ ${#programs[@]} -eq 0 ]; then
        echo "tsan: no program is labelled tsan"
        return 1
    fi
    cmake --build "$root/build-tsan" -j "$jobs" --target "${programs[@]}"
}

# Runs them under the sanitizer; a report fails the run (the sanitizer's exit status 66).
fenrik_run_tsan() {
    local root="$1" jobs="$2"
    (cd "$root/build-tsan" && TSAN_OPTIONS="$FENRIK_TSAN_OPTIONS" \
        ctest -L '^tsan$' -j "$jobs" --output-on-failure)
}

# Configures and builds <root>/build; prints the wall times. FENRIK_BUILD_TARGET, when set,
# builds only that target (scripts/run: the program and its helpers).
fenrik_build() {
    local root="$1"
    shift
    local jobs targets=()
    jobs="$(nproc)"
    [ -n "${FENRIK_BUILD_TARGET:-}" ] && targets=(--target "$FENRIK_BUILD_TARGET")
    fenrik_build_environment "$root"
    fenrik_stage_start
    fenrik_configure "$root" "$@"
    fenrik_stage_time configure
    fenrik_stage_start
    cmake --build "$root/build" -j "$jobs" "${targets[@]}"
    fenrik_stage_time build
}
