#!/usr/bin/env bash
# Builds, then runs the whole test suite N times (default 10), as many tests at once as test.sh runs (twice the cores,
# at least 16), and prints the tests that failed with the number of runs each failed in. Exits non-zero when any test
# failed. A suite that is sound passes every run, on a loaded machine too. The log of each run that failed is kept in
# build/stress-logs/. A second argument runs only the tests whose names match that ctest regular expression (-R),
# for example the suites that talk to the simulator. --load [N] keeps N busy processes (twice the cores when N is
# left out) running beside the suite, so that a test which depends on the machine's speed shows itself; they end with
# the script, Ctrl-C included. --tsan runs the suites where a worker thread runs beside a window or a test's thread
# (MORVANE_THREAD_SUITES in scripts/deps.sh) from the ThreadSanitizer build in build-tsan/ instead, once unless a
# number of runs is given; a data race or a lock-order inversion in our code fails its test. Its logs go into
# build-tsan/stress-logs/.
#   scripts/stress-tests.sh 20
#   scripts/stress-tests.sh 20 '^(SimSerialTest|ReaderPathsTest|ConnectTest)\.'
#   scripts/stress-tests.sh 10 --load
#   scripts/stress-tests.sh --load 32 5
#   scripts/stress-tests.sh --tsan
#   scripts/stress-tests.sh --tsan 3 '^(DemoLoggerTest|ConnectTest)\.'
set -euo pipefail
cd "$(dirname "$0")/.."
usage() {
    echo "usage: $0 [runs] [test-name-regex] [--load [N]] [--tsan]" >&2
    exit 2
}
load=0
tsan=0
args=()
while [ $# -gt 0 ]; do
    case "$1" in
    --load)
        load=$(( $(nproc) * 2 ))
        if [ $# -ge 2 ] && [[ "$2" =~ ^[0-9]+$ ]]; then
            load="$2"
            shift
        fi
        shift
        ;;
    --tsan)
        tsan=1
        shift
        ;;
    -h | --help) usage ;;
    *)
        args+=("$1")
        shift
        ;;
    esac
done
[ ${#args[@]} -le 2 ] || usage
default_runs=10
[ "$tsan" -eq 1 ] && default_runs=1
runs="${args[0]:-$default_runs}"
filter="${args[1]:-}"
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || usage
select=()
[ -n "$filter" ] && select=(-R "$filter")
source scripts/deps.sh
morvane_install_missing
if [ "$tsan" -eq 1 ]; then
    morvane_build_tsan
    tree=build-tsan
    select+=(-L "$(morvane_thread_suites_label)")
    jobs=$(morvane_tsan_test_jobs)
    timeout=900
else
    morvane_build
    tree=build
    jobs=$(morvane_test_jobs)
    timeout=300
fi

# The busy processes: each spins on one core until the script ends (and ends by itself when the script was killed).
busy=()
stop_load() {
    [ ${#busy[@]} -eq 0 ] && return 0
    kill "${busy[@]}" 2>/dev/null || true
    wait "${busy[@]}" 2>/dev/null || true
    busy=()
}
trap stop_load EXIT
trap 'exit 130' INT TERM
if [ "$load" -gt 0 ]; then
    for ((i = 0; i < load; i++)); do
        (while kill -0 "$$" 2>/dev/null; do for ((j = 0; j < 100000; j++)); do :; done; done) &
        busy+=($!)
    done
    echo "$load busy processes run beside the suite."
fi

logs=$tree/stress-logs
rm -rf "$logs"
mkdir -p "$logs"
declare -A failures=()
failed_runs=0
for ((i = 1; i <= runs; i++)); do
    log="$logs/run-$i.log"
    if ctest --test-dir "$tree" "${select[@]}" --output-on-failure -j "$jobs" --timeout "$timeout" >"$log" 2>&1; then
        echo "run $i/$runs: all passed"
        rm -f "$log"
        continue
    fi
    failed_runs=$((failed_runs + 1))
    names=$(morvane_failed_tests "$log" | sed 's/ ([^(]*)$//')
    [ -n "$names" ] || names="(no test named: see $log)"
    echo "run $i/$runs: failed: $(echo "$names" | tr '\n' ' ')"
    while IFS= read -r name; do
        failures["$name"]=$(( ${failures["$name"]:-0} + 1 ))
    done <<<"$names"
done

echo
if [ "$failed_runs" -eq 0 ]; then
    echo "No failure in $runs runs."
    exit 0
fi
echo "$failed_runs of $runs runs had failures. Failed tests (runs failed):"
for name in "${!failures[@]}"; do
    printf '%6d  %s\n' "${failures[$name]}" "$name"
done | sort -rn
exit 1
