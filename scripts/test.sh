#!/usr/bin/env bash
# Installs what is missing and checks the C++ files against the committed .clang-format (it names those that differ).
# Then it builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (build-sanitize/: the program, its
# windows, the simulated logger, every test and the benchmarks, which are only compiled there) and runs every test
# there, the pages and dialogs on Qt's offscreen platform: a sanitizer report fails its test, and so the run.
# MORVANE_TEST_NORMAL=1 first builds the normal tree (build/, as the program ships) and runs every test there too (a
# second half; longer than CI allows on two cores). Every half runs, whatever another one's result; the run fails when
# any failed, and its last lines count the tests and name every failed one.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
morvane_install_missing

logs="$(mktemp -d "${TMPDIR:-/tmp}/morvane-test.XXXXXX")"
trap 'rm -rf "$logs"' EXIT

summary=()
failed=()
# The results of the last ctest run in a build tree: each suite's GoogleTest XML file (see tests/CMakeLists.txt).
results_dir() { echo "$1/tests/results"; }
status=0
passed_total=0
failed_total=0

# Builds with <build function> and runs ctest in <build dir> with <jobs> at once and <timeout> per test; records the
# half's result and its failed tests under <name>.
run_half() {
    local name="$1" build="$2" dir="$3" jobs="$4" timeout="$5"
    local log="$logs/$name.log"
    if ! "$build"; then
        summary+=("$name: the build failed, no test ran")
        status=1
        return 0
    fi
    local rc=0 results
    results=$(results_dir "$dir")
    rm -rf "$results"
    mkdir -p "$results"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout "$timeout" 2>&1 | tee "$log" || rc=$?
    # ctest's own line: "100% tests passed, 0 tests failed out of 330", one entry a suite.
    local line counts passed skipped failures
    line=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1 || true)
    counts=$(count_tests "$log" "$results")
    read -r passed skipped failures <<<"$counts"
    [ "$skipped" != - ] || skipped=""
    summary+=("$name: $passed tests passed${skipped:+ ($skipped of them skipped)}, $failures failed; ctest (a suite an entry): ${line:-ended with status $rc}")
    passed_total=$((passed_total + passed))
    failed_total=$((failed_total + failures))
    [ "$rc" -eq 0 ] && return 0
    status=1
    local test
    while IFS= read -r test; do
        [ -n "$test" ] && failed+=("$name: $test")
    done < <(morvane_failed_tests "$log"; failed_gtests "$results")
    return 0
}

# Counts the tests of a ctest log: a suite's entry ("Suite.*") by its GoogleTest result in <results>, any other entry
# (the layer checks) as one test. A suite that failed without a failed test in its result (a crash, a sanitizer report
# at its end, a time-out: the result may be missing) counts one failure more. Prints "<passed> <skipped> <failed>",
# skipped "-" when none was (skipped tests count as passed, as ctest counted them).
count_tests() {
    local log="$1" results="$2" passed=0 skipped=0 failures=0 name outcome base file tests failed_here skipped_here
    while read -r name outcome; do
        if [[ "$name" != *'.*' ]]; then
            [ "$outcome" = passed ] && passed=$((passed + 1)) || failures=$((failures + 1))
            continue
        fi
        base="${name%.\*}"
        file="$results/${base//\//_}.xml"
        tests=0 failed_here=0 skipped_here=0
        if [ -f "$file" ]; then
            read -r tests failed_here < <(sed -n 's/.*<testsuites tests="\([0-9]*\)" failures="\([0-9]*\)".*/\1 \2/p' "$file") || true
            skipped_here=$(sed -n 's/.*<testsuite .* skipped="\([0-9]*\)".*/\1/p' "$file" | awk '{ s += $1 } END { print s + 0 }')
        fi
        passed=$((passed + ${tests:-0} - ${failed_here:-0}))
        failures=$((failures + ${failed_here:-0}))
        [ "$outcome" = passed ] || [ "${failed_here:-0}" -gt 0 ] || failures=$((failures + 1))
        skipped=$((skipped + ${skipped_here:-0}))
    done < <(awk '/^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: / {
                      for (i = 1; i < NF; i++) if ($i ~ /^#[0-9]+:$/) { name = $(i + 1); break }
                      print name, ($0 ~ / Passed +[0-9.]+ sec/ ? "passed" : "failed") }' "$log")
    [ "$skipped" -gt 0 ] || skipped=-
    echo "$passed $skipped $failures"
}

# The failed GoogleTest tests of the results in <results>, one "<Suite>.<test>" a line ("LateLf." before those of the
# late-LF runs).
failed_gtests() {
    local file prefix
    for file in "$1"/*.xml; do
        [ -f "$file" ] || continue
        prefix=""
        [[ "$(basename "$file")" == LateLf.* ]] && prefix="LateLf."
        awk -v prefix="$prefix" '
            /<testcase / { match($0, / name="[^"]*"/); name = substr($0, RSTART + 7, RLENGTH - 8)
                           match($0, / classname="[^"]*"/); suite = substr($0, RSTART + 12, RLENGTH - 13) }
            /<failure / { if (!(suite "." name in seen)) { seen[suite "." name] = 1; print prefix suite "." name } }' "$file"
    done
}

# The files that differ from the committed .clang-format are named at the end.
format_summary=""
format_failed=()
check_format() {
    local files
    if ! files=$(morvane_unformatted_files); then
        format_summary="format: clang-format could not check the files (see its message above)"
        status=1
        return 0
    fi
    [ -n "$files" ] && mapfile -t format_failed <<<"$files"
    if [ ${#format_failed[@]} -eq 0 ]; then
        format_summary="format: every file follows .clang-format"
        return 0
    fi
    format_summary="format: ${#format_failed[@]} files differ from .clang-format (clang-format -i FILE formats one)"
    # A file that differs fails the run; MORVANE_FORMAT_CHECK=0 only names them (while a change is under way).
    local format_fails_run="${MORVANE_FORMAT_CHECK:-1}"
    if [ "$format_fails_run" = 1 ]; then
        status=1
    else
        format_summary+="; not counted as a failure (MORVANE_FORMAT_CHECK=0)"
    fi
}

check_format
if [ "${MORVANE_TEST_NORMAL:-0}" = 1 ]; then
    run_half "normal build" morvane_build build "$(morvane_test_jobs)" 600
fi
echo "Sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer) of everything, the benchmarks compiled only:"
run_half "sanitizer build" morvane_build_sanitized build-sanitize "$(morvane_sanitized_test_jobs)" 600

echo
echo "Summary:"
for line in "$format_summary" "${summary[@]}"; do
    echo "  $line"
done
if [ ${#format_failed[@]} -gt 0 ]; then
    echo "Files that differ from .clang-format:"
    printf '  %s\n' "${format_failed[@]}"
fi
if [ ${#failed[@]} -gt 0 ]; then
    echo "Failed tests:"
    printf '  %s\n' "${failed[@]}"
fi
[ "$status" -eq 0 ] && echo "All passed."
# One closing line over the halves that ran tests, in tests (not suites).
echo "${passed_total} passed, ${failed_total} failed"
exit "$status"
