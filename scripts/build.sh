#!/usr/bin/env bash
# Configures and builds the project.
#   scripts/build.sh              the programs (selvane, selvane-transfer, paradox-dump,
#                                 selvane-samples, the ODBC setup library, the manual pages)
#   scripts/build.sh --tests      the programs and the tests (what scripts/test.sh runs)
#   scripts/build.sh --all        everything, the benchmarks too
#   scripts/build.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer in build-asan/,
#                                 with the tests
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
targets=(--target selvane_programs)
extra=()
while (($#)); do
  case "$1" in
    --tests) [ "${targets[*]}" = "--target selvane_programs" ] && targets=(--target all) ;;
    --all) targets=(--target all selvane_benchmarks) ;;
    --sanitize)
      build=build-asan
      [ "${targets[*]}" = "--target selvane_programs" ] && targets=(--target all)
      # Sanitizer builds favour compile time; -O1 keeps the instrumented tests quick enough,
      # and benchmarks, which no test runs, are left out.
      extra+=(-DSELVANE_SANITIZE=ON -DSELVANE_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
        "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1")
      ;;
    -h | --help) sed -n '2,8p' "$0"; exit 0 ;;
    *) echo "build: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
# A compiler cache, when the machine has one, makes a rebuild in another clone cheap.
if command -v ccache >/dev/null 2>&1; then
  # The test programs' precompiled header is cacheable only when ccache may trust its defines.
  export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
  extra+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
