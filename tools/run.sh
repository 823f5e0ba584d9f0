#!/usr/bin/env bash
# Builds Velmora and starts it in its run folder.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/tools/setup.sh"
cd "$here/build/run"
exec ./Velmora
