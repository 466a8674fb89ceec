#!/usr/bin/env bash
# Builds the project and runs every test through CTest.
#   scripts/test.sh                 plain build in build/
#   scripts/test.sh --sanitize      AddressSanitizer + UndefinedBehaviorSanitizer in build-asan/
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
repeat=()
if [ "${1:-}" = "--sanitize" ]; then
  build=build-asan
  # LeakSanitizer's end-of-process check can crash its own tracer while the embedded Firebird
  # engine's threads are still winding down ("Tracer caught signal 11" after a passed test);
  # such a test gets one more run, and a test that fails twice fails the suite.
  repeat=(--repeat until-pass:2)
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/support/lsan.supp}
fi

bash scripts/build.sh "$@"
export QT_QPA_PLATFORM=offscreen
if [ "$build" = build-asan ]; then
  # This test's process always ends while the embedded engine is still winding down its
  # threads after the abort, where LeakSanitizer's tracer crashes; it runs without the leak
  # check, every other test with it.
  engine_at_exit='^EdgeCases\.AnAbortStopsAtTheNextFiftiethRecordWithWhatArrivedCommitted$'
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -E "$engine_at_exit" "${repeat[@]}"
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
    ctest --test-dir "$build" --output-on-failure -R "$engine_at_exit"
else
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
fi
