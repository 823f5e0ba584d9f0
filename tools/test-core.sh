#!/usr/bin/env bash
# Builds the widget-free floors (core, cad, office) alone and runs their tests, proving they
# need no widgets. Run after tools/test.sh, which installs the packages.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
cmake -S . -B build-core -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_CORE_ONLY=ON -DVELMORA_WERROR="${VELMORA_WERROR:-OFF}"
cmake --build build-core -j"$(nproc)"
cd build-core
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
