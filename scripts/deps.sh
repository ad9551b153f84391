#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing, without questions.
# Sourced by start.sh and test.sh.
set -euo pipefail

MORVANE_PACKAGES=(cmake ninja-build g++ ccache pkg-config libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev
                  fonts-liberation clang-format)

morvane_install_missing() {
    local missing=()
    local p
    for p in "${MORVANE_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Compilations at once: MORVANE_BUILD_JOBS, or as many as the cores (a shared machine sets fewer).
morvane_build_jobs() { echo "${MORVANE_BUILD_JOBS:-$(nproc)}"; }

# Builds everything in build/, or only the given targets (with what they depend on): morvane_build mobile-morvane-logger
morvane_build() {
    local top
    top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    local targets=()
    [ $# -eq 0 ] || targets=(--target "$@")
    cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
        cmake --build "$top/build" -j "$(morvane_build_jobs)" "${targets[@]}"
}

# The sanitizer build in build-sanitize/: everything (the program, its windows, the simulated logger, every test and
# the benchmarks, compiled only) with AddressSanitizer and UndefinedBehaviorSanitizer (see MORVANE_SANITIZE in
# CMakeLists.txt).
morvane_build_sanitized() {
    local top
    top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    cmake -S "$top" -B "$top/build-sanitize" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_SANITIZE=ON \
        >/dev/null && cmake --build "$top/build-sanitize" -j "$(morvane_build_jobs)"
}

# The test executables that run a worker thread beside a window or a test's thread: what the ThreadSanitizer build
# builds and runs (ctest -L with their names; each suite's tests carry its executable's name as a label).
MORVANE_THREAD_SUITES=(test_platform test_sim test_comm test_logger test_readers test_download test_upload test_ui)

# The ThreadSanitizer build in build-tsan/ (MORVANE_SANITIZE_THREADS in CMakeLists.txt): the suites of
# MORVANE_THREAD_SUITES with what they need (the program and the simulated logger among them).
morvane_build_tsan() {
    local top
    top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    cmake -S "$top" -B "$top/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_SANITIZE_THREADS=ON \
        >/dev/null && cmake --build "$top/build-tsan" -j "$(morvane_build_jobs)" --target "${MORVANE_THREAD_SUITES[@]}"
}

# The ctest label expression that selects the suites of MORVANE_THREAD_SUITES.
morvane_thread_suites_label() {
    local IFS='|'
    echo "^(${MORVANE_THREAD_SUITES[*]})\$"
}

# How many tests run at once: <per core> times the cores, at least <minimum>.
morvane_jobs() {
    local n
    n=$(( $(nproc) * $1 ))
    [ "$n" -ge "$2" ] || n="$2"
    echo "$n"
}

# Most tests spend their time in the logger protocol's own pauses and windows (on a pseudo-terminal, in real time)
# rather than computing, so twice the cores, and at least sixteen, run side by side. That keeps a two-core machine
# about 40% busy; the protocol's windows (200 ms to 1.2 s) hold at such a load.
morvane_test_jobs() { morvane_jobs 2 16; }

# The sanitizer build's tests compute two to three times as much, so as many as the cores, at least eight: again about
# 40% of a two-core machine (sixteen of them kept it 80% busy, and a 1.2 s reply window was missed).
morvane_sanitized_test_jobs() { morvane_jobs 1 8; }

# ThreadSanitizer's tests compute five to ten times as much: as many as the cores, at least four.
morvane_tsan_test_jobs() { morvane_jobs 1 4; }

# The failed tests of a ctest log, one "<name> (<reason>)" a line, from ctest's closing list, where each is
# "<number> - <name> (<reason>)".
morvane_failed_tests() {
    sed -n '/^The following tests FAILED:/,$p' "$1" | sed -n 's/^[[:space:]]*[0-9]* - \(.* (.*)\)$/\1/p'
}

# The C++ files git tracks (*.cpp, *.h) that differ from the committed .clang-format, one a line. clang-format prints
# "<file>:<line>:<column>: error: code should be clang-formatted" for each place; a message of any other kind (a bad
# .clang-format, say) is passed on to stderr and fails the function. Batches of files run side by side, each into a
# file of its own.
morvane_unformatted_files() {
    local top out rc=0
    top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    out="$(mktemp -d "${TMPDIR:-/tmp}/morvane-format.XXXXXX")"
    (cd "$top" && git ls-files -z '*.cpp' '*.h' |
        xargs -0 -r -n 40 -P "$(nproc)" sh -c 'clang-format --dry-run --Werror "$@" >"$(mktemp "$0/batch.XXXXXX")" 2>&1' \
            "$out") || rc=$?
    local pattern='^[^ ]+:[0-9]+:[0-9]+: error: code should be clang-formatted'
    if [ "$rc" -ne 0 ] && ! grep -qE "$pattern" "$out"/batch.*; then
        cat "$out"/batch.* >&2
        rm -rf "$out"
        return 1
    fi
    grep -hE "$pattern" "$out"/batch.* | sed 's/:[0-9]*:[0-9]*: error: .*//' | sort -u || true
    rm -rf "$out"
}
