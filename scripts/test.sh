#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then builds the libraries and tests that need no
# window with AddressSanitizer and UndefinedBehaviorSanitizer (build-sanitize/) and runs those too: a sanitizer report
# fails its test, and so the run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
morvane_install_missing
morvane_build
ctest --test-dir build --output-on-failure -j "$(morvane_test_jobs)" --timeout 300
echo "Sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer) of what needs no window:"
morvane_build_sanitized
ctest --test-dir build-sanitize --output-on-failure -j "$(morvane_sanitized_test_jobs)" --timeout 600
