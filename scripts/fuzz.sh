#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
#   scripts/fuzz.sh              about 60 s per target (FUZZ_SECONDS overrides)
# The corpus of the Paradox reader is seeded from the shared test tables when present
# ($SELVANE_TESTDATA_DIR/paradox, by default ../shared/testdata/paradox).
# Any sanitizer report ends the run with a non-zero status: UBSan halts instead of recovering.
set -euo pipefail
cd "$(dirname "$0")/.."
testdata=${SELVANE_TESTDATA_DIR:-../shared/testdata}/paradox
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1

seconds=${FUZZ_SECONDS:-60}
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSELVANE_FUZZ=ON -DSELVANE_BUILD_APP=OFF >/dev/null
targets=()
for src in fuzz/*.cpp; do
  targets+=("$(basename "${src%.cpp}")")
done
cmake --build "$build" -j2 --target "${targets[@]}"

# One seed: the table file's length in four bytes, the table file, then its blob file.
seed_table() {
  local db=$1 out=$2 len mb
  len=$(stat -c %s "$db")
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((len & 255)) $(((len >> 8) & 255)) \
    $(((len >> 16) & 255)) $(((len >> 24) & 255)))" >"$out"
  cat "$db" >>"$out"
  mb=$(find "$(dirname "$db")" -maxdepth 1 -iname "$(basename "${db%.*}").mb" | head -n 1)
  if [ -n "$mb" ]; then head -c 65536 "$mb" >>"$out"; fi
}

status=0
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  if [ "$t" = paradox_reader_fuzz ] && [ -d "$testdata" ]; then
    n=0
    while IFS= read -r -d '' db; do
      [ "$(stat -c %s "$db")" -le 65536 ] || continue
      n=$((n + 1))
      seed_table "$db" "$corpus/seed-$n"
    done < <(find "$testdata" -type f \( -iname '*.db' \) -print0 | sort -z)
  fi
  echo "== fuzzing $t for ${seconds} s"
  log="$build/$t.log"
  if ! "$build/fuzz/$t" -max_total_time="$seconds" -max_len=140000 -rss_limit_mb=2048 \
    -artifact_prefix="$build/$t-" "$corpus" >"$log" 2>&1; then
    status=1
    tail -n 60 "$log"
  fi
  # A report that a target survived (recoverable checks, a handler that returned) still
  # fails the run.
  if grep -qE "runtime error:|ERROR: (Address|Undefined|Leak)Sanitizer|SUMMARY: [A-Za-z]+Sanitizer" "$log"; then
    status=1
    grep -E -A20 "runtime error:|ERROR: [A-Za-z]+Sanitizer" "$log" | head -n 60
  fi
  grep -E "^(#[0-9]+ +DONE|Done [0-9]+ runs)" "$log" | tail -n 2 || true
done
exit $status
