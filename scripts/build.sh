#!/usr/bin/env bash
# Configures and builds the project.
#   scripts/build.sh              plain build in build/
#   scripts/build.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer in build-asan/
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
extra=()
if [ "${1:-}" = "--sanitize" ]; then
  build=build-asan
  # Sanitizer builds favour compile time; -O1 keeps the instrumented tests quick enough, and
  # benchmarks, which no test runs, are left out.
  extra=(-DSELVANE_SANITIZE=ON -DSELVANE_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
    "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1")
fi
# A compiler cache, when the machine has one, makes a rebuild in another clone cheap.
if command -v ccache >/dev/null 2>&1; then
  # The test programs' precompiled header is cacheable only when ccache may trust its defines.
  export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
  extra+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)"
