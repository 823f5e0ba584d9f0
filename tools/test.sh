#!/usr/bin/env bash
# Builds Velmora and runs every test offscreen; any failure fails the command.
# VELMORA_BUILD sets the build folder (a relative one is taken from the checkout),
# VELMORA_JOBS the build's and the tests' jobs.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_BUILD:-build}
case $build in /*) ;; *) build=$here/$build ;; esac
jobs=${VELMORA_JOBS:-$(nproc)}
VELMORA_BUILD=$build bash "$here/tools/setup.sh"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs"
