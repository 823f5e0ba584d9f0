#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz (Debian's clang 14, libFuzzer, AddressSanitizer and
# UBSan) in build-fuzz and runs every target for a bounded time on its committed seed corpus,
# the targets side by side. A crash, a leak, an input slower than 2 s or memory past 2 GB
# fails the run; the failing input is kept in build-fuzz/runs/<name>/. Run after
# tools/test.sh, which installs the packages. VELMORA_FUZZ_SECONDS sets the time per target;
# VELMORA_FUZZ_BUILD the build folder (a relative one is taken from the checkout).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
build=${VELMORA_FUZZ_BUILD:-build-fuzz}
case $build in /*) ;; *) build=$here/$build ;; esac
seconds=${VELMORA_FUZZ_SECONDS:-60}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
  -DVELMORA_CORE_ONLY=ON -DVELMORA_FUZZ=ON >/dev/null
cmake --build "$build" -j"${VELMORA_JOBS:-$(nproc)}" --target fuzzers

mapfile -t targets < <(grep -v '^$' "$build/fuzz/targets.txt")
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$here/tests/sanitize/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
declare -A pids
for name in "${targets[@]}"; do
  run="$build/runs/$name"
  rm -rf "$run"
  mkdir -p "$run/corpus"
  args=(-max_total_time="$seconds" -timeout=2 -rss_limit_mb=2048 -malloc_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$run/")
  [ -f "tests/fuzz/$name.dict" ] && args+=(-dict="tests/fuzz/$name.dict")
  # New inputs go to the run's own corpus; the committed seeds are only read.
  ( start=$(date +%s)
    status=0
    "$build/fuzz/fuzz_$name" "${args[@]}" "$run/corpus" "tests/fuzz/corpus/$name" >"$run/log" 2>&1 || status=$?
    echo "$(( $(date +%s) - start ))" >"$run/seconds"
    exit "$status" ) &
  pids[$name]=$!
done

failed=0
for name in "${targets[@]}"; do
  run="$build/runs/$name"
  if wait "${pids[$name]}"; then verdict=passed; else verdict=FAILED; failed=1; fi
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$run/log" | tail -n 1)
  echo "fuzz_$name: $verdict, ${execs:-?} executions in $(cat "$run/seconds" 2>/dev/null || echo '?') s"
  if [ "$verdict" = FAILED ]; then
    tail -n 60 "$run/log"
    ls "$run" | grep -E '^(crash|leak|timeout|oom|slow-unit)-' | sed "s|^|  input kept: $run/|" || true
  fi
done
exit "$failed"
