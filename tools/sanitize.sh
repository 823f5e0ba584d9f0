#!/usr/bin/env bash
# Builds the whole program and every test with AddressSanitizer and UBSan in build-asan and
# runs the suite there, leak checking on. Any finding fails the run; only third-party
# findings are suppressed, each with its reason, in tests/sanitize/. Run after tools/test.sh,
# which installs the packages and fetches the fonts. VELMORA_JOBS sets the build's jobs;
# VELMORA_ASAN_BUILD the build folder (a relative one is taken from the checkout).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
build=${VELMORA_ASAN_BUILD:-build-asan}
case $build in /*) ;; *) build=$here/$build ;; esac
jobs=${VELMORA_JOBS:-$(nproc)}
# GCC leaves float-cast-overflow out of "undefined"; clang (the fuzz lane) has it in.
sanitize="-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer"

# The build runs the template generator, so its findings already count here.
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:check_initialization_order=1
export LSAN_OPTIONS="suppressions=$here/tests/sanitize/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$here/tests/sanitize/ubsan.supp"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize" -DCMAKE_SHARED_LINKER_FLAGS="$sanitize" -DCMAKE_MODULE_LINKER_FLAGS="$sanitize" >/dev/null
cmake --build "$build" -j"$jobs"
cd "$build"
export QT_QPA_PLATFORM=offscreen

# ASan cannot suppress some kinds of finding by the library they happen in. A test whose
# third-party code makes one runs on its own with the ASan options of
# tests/sanitize/<test>.asan (each option with its reason on the line above it).
special=()
for f in "$here"/tests/sanitize/*.asan; do
  [ -e "$f" ] && special+=("$(basename "$f" .asan)")
done
status=0
if [ ${#special[@]} -gt 0 ]; then
  ctest --output-on-failure -j"$jobs" -E "^($(IFS='|'; echo "${special[*]}"))\$" || status=1
else
  ctest --output-on-failure -j"$jobs" || status=1
fi
for t in "${special[@]+"${special[@]}"}"; do
  opts=$(grep -v -e '^#' -e '^$' "$here/tests/sanitize/$t.asan" | paste -sd: -)
  ASAN_OPTIONS="$ASAN_OPTIONS:$opts" ctest --output-on-failure -R "^$t\$" || status=1
done
exit "$status"
