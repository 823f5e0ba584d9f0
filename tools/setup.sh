#!/usr/bin/env bash
# Installs what the build needs (Debian 12), fetches the fonts and builds into build/.
# VELMORA_BUILD sets the build folder (a relative one is taken from the checkout),
# VELMORA_JOBS the build's jobs.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
build=${VELMORA_BUILD:-build}
case $build in /*) ;; *) build=$here/$build ;; esac
jobs=${VELMORA_JOBS:-$(nproc)}
need=()
while read -r p; do
  [ -z "$p" ] && continue
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done < <(grep -v '^#' tools/packages.txt)
# npm may already come with a Node.js that was not installed by apt.
if command -v npm >/dev/null 2>&1; then
  tmp=(); for p in "${need[@]}"; do [ "$p" = npm ] || tmp+=("$p"); done; need=("${tmp[@]+"${tmp[@]}"}")
fi
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=""; [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${need[@]}"
fi
bash tools/fetch-fonts.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_WERROR="${VELMORA_WERROR:-OFF}"
cmake --build "$build" -j"$jobs"
