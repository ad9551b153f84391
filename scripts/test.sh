#!/usr/bin/env bash
# Installs what is missing and checks the C++ files against the committed .clang-format (it names those that differ).
# Then it builds the program, the simulated logger and the benchmarks as they ship (build/), and builds everything
# but the benchmarks with AddressSanitizer and UndefinedBehaviorSanitizer (build-sanitize/: the program, its windows
# and every test, the pages and dialogs on Qt's offscreen platform) and runs every test there: a sanitizer report
# fails its test, and so the run. MORVANE_TEST_NORMAL=1 also runs every test in the normal build (a second half;
# longer than CI allows on two cores). Every half runs, whatever another one's result; the run fails when any failed,
# and its last lines name every failed test.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
morvane_install_missing

logs="$(mktemp -d "${TMPDIR:-/tmp}/morvane-test.XXXXXX")"
trap 'rm -rf "$logs"' EXIT

summary=()
failed=()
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
    local rc=0
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout "$timeout" 2>&1 | tee "$log" || rc=$?
    # ctest's own line: "100% tests passed, 0 tests failed out of 1234".
    local line
    line=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1 || true)
    summary+=("$name: ${line:-ctest ended with status $rc}")
    if [[ "$line" =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
        failed_total=$((failed_total + BASH_REMATCH[1]))
        passed_total=$((passed_total + BASH_REMATCH[2] - BASH_REMATCH[1]))
    fi
    [ "$rc" -eq 0 ] && return 0
    status=1
    local test
    while IFS= read -r test; do
        [ -n "$test" ] && failed+=("$name: $test")
    done < <(morvane_failed_tests "$log")
    return 0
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

# The program and the benchmarks as they ship; their tests run in the sanitizer build.
build_programs() { morvane_build mobile-morvane-logger morvane-sim benchmarks; }

check_format
if [ "${MORVANE_TEST_NORMAL:-0}" = 1 ]; then
    run_half "normal build" morvane_build build "$(morvane_test_jobs)" 300
elif build_programs; then
    summary+=("normal build: the program, the simulated logger and the benchmarks built (the tests run below)")
else
    summary+=("normal build: the build of the program or the benchmarks failed")
    status=1
fi
echo "Sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer) of everything but the benchmarks:"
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
# One closing line over the halves that ran tests.
echo "${passed_total} passed, ${failed_total} failed"
exit "$status"
