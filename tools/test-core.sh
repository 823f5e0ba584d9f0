#!/usr/bin/env bash
# Builds the widget-free floors (core, cad, office) alone in build-core and runs their tests,
# proving they need no widgets. Run after tools/test.sh, which installs the packages.
# VELMORA_JOBS sets the build's and the tests' jobs; VELMORA_CORE_BUILD the build folder (a
# relative one is taken from the checkout).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
build=${VELMORA_CORE_BUILD:-build-core}
case $build in /*) ;; *) build=$here/$build ;; esac
jobs=${VELMORA_JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_CORE_ONLY=ON -DVELMORA_WERROR="${VELMORA_WERROR:-OFF}"
cmake --build "$build" -j"$jobs"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs"
