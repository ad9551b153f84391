#!/usr/bin/env bash
# Builds, then runs the whole test suite N times (default 10), as many tests at once as test.sh runs (twice the cores,
# at least 16), and prints the tests that failed with the number of runs each failed in. Exits non-zero when any test
# failed. A suite that is sound passes every run, on a loaded machine too. The log of each run that failed is kept in
# build/stress-logs/. A second argument runs only the tests whose names match that ctest regular expression (-R),
# for example the suites that talk to the simulator.
#   scripts/stress-tests.sh 20
#   scripts/stress-tests.sh 20 '^(SimSerialTest|ReaderPathsTest|ConnectTest)\.'
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-10}"
filter="${2:-}"
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [runs] [test-name-regex]" >&2; exit 2; }
select=()
[ -n "$filter" ] && select=(-R "$filter")
source scripts/deps.sh
morvane_install_missing
morvane_build

logs=build/stress-logs
rm -rf "$logs"
mkdir -p "$logs"
declare -A failures=()
failed_runs=0
for ((i = 1; i <= runs; i++)); do
    log="$logs/run-$i.log"
    if ctest --test-dir build "${select[@]}" --output-on-failure -j "$(morvane_test_jobs)" --timeout 300 >"$log" 2>&1; then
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
