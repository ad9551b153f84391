#!/usr/bin/env bash
# Installs what is missing, builds, and starts what can be started today.
# The program's window does not exist yet: this builds the libraries and starts the simulated logger, which prints
# the pseudo-terminal a serial program can talk to (stop it with Ctrl-C).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
morvane_install_missing
morvane_build
if [ -x build/tests/sim/morvane-sim ]; then
    echo "The program's window is not built yet; starting the simulated logger instead."
    exec build/tests/sim/morvane-sim "$@"
fi
echo "The program's window is not built yet, and nothing else can be started: the build and the tests are all there is."
