#!/usr/bin/env bash
# Builds Velmora and starts it in its run folder. VELMORA_BUILD sets the build folder (a
# relative one is taken from the checkout).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_BUILD:-build}
case $build in /*) ;; *) build=$here/$build ;; esac
VELMORA_BUILD=$build bash "$here/tools/setup.sh"
cd "$build/run"
exec ./Velmora
