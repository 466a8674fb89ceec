#!/usr/bin/env bash
# Builds the programs and the tests and runs every test through CTest.
#   scripts/test.sh                 plain build in build/
#   scripts/test.sh --all           builds the benchmarks too
#   scripts/test.sh --sanitize      AddressSanitizer + UndefinedBehaviorSanitizer in build-asan/
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
if [[ " $* " == *" --sanitize "* ]]; then
  build=build-asan
  # Every test runs once, with the leak check: a test that fails only now and then fails.
  # intercept_tls_get_addr=0: the leak checker of GCC 12 keeps its own record of each thread's
  # dynamically loaded thread-locals, and after the embedded Firebird engine has stopped and
  # unloaded its plugins that record can hold addresses that are no longer memory: the check
  # at exit then crashed ("Tracer caught signal 11", 2 to 3 of the 23 InterBase tests in a
  # run). Without the record, those thread-locals are simply not searched for pointers, which
  # can only make the check report more, never hide a leak.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/support/lsan.supp}
fi

bash scripts/build.sh --tests "$@"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
