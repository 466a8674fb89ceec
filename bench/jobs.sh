#!/usr/bin/env bash
# selvane-transfer --jobs 1, 2 and 4 side by side on many tables: TABLES tables (default 20)
# of ROWS rows (default 50,000) of eight columns (integers, numeric(12,2), a date, text with
# č š ž), Paradox -> PostgreSQL and Paradox -> Paradox.
#
#   bench/jobs.sh [TABLES [ROWS]] [--build DIR]
#
# Prints per route and --jobs: seconds, rows/s, the speed-up over --jobs 1, the peak RSS of
# the whole run (/usr/bin/time -v: the largest of the run and its processes) and the rows
# that arrived. A private PostgreSQL 15 is started on 127.0.0.1 for the run and stopped at its
# end (tests/support/odbc-fixture.sh); everything goes into DIR/bench-jobs, removed at the start
# of each run. Needs sqlite3, psql and /usr/bin/time; run by hand, not by CI. The machine may
# be shared: compare the ratios of one run.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
tables=20
rows=50000
numbers=()
while (($#)); do
  case "$1" in
    --build) build=${2:?}; shift 2 ;;
    -h | --help) sed -n '2,13p' "$0"; exit 0 ;;
    [0-9]*) numbers+=("$1"); shift ;;
    *) echo "jobs: unknown argument $1" >&2; exit 2 ;;
  esac
done
[ ${#numbers[@]} -ge 1 ] && tables=${numbers[0]}
[ ${#numbers[@]} -ge 2 ] && rows=${numbers[1]}
for tool in sqlite3 psql /usr/bin/time bc; do
  command -v "$tool" >/dev/null || { echo "jobs: $tool not found" >&2; exit 1; }
done
transfer=$(cd "$build" && pwd)/tools/selvane-transfer/selvane-transfer
[ -x "$transfer" ] || { echo "jobs: build selvane-transfer first" >&2; exit 1; }

work=$(cd "$build" && pwd)/bench-jobs
rm -rf "$work"
mkdir -p "$work/odbc" "$work/px-source" "$work/px-dest"
fixture=tests/support/odbc-fixture.sh
port=$(bash "$fixture" start-server "$work/pg" | tail -n 1)
trap 'bash "$fixture" stop-server "$work/pg" >/dev/null 2>&1 || true' EXIT
export PGPASSWORD=Selvane-test-1
psql_bench() { psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" -U selvane -d selvane "$@"; }

driver() { ls /usr/lib/*/odbc/"$1" 2>/dev/null | head -n 1; }
cat >"$work/odbc/odbcinst.ini" <<INI
[SQLite3]
Driver=$(driver libsqlite3odbc.so)

[SQL Server]
Driver=$(driver psqlodbca.so)
Debug=0
CommLog=0
INI
: >"$work/odbc/odbc.ini"
export ODBCSYSINI="$work/odbc" ODBCINI="$work/odbc/odbc.ini"
cat >"$work/aliases.conf" <<INI
[BENCH_PX]
DRIVER=STANDARD
PATH=$work/px-source
DEFAULT DRIVER=PARADOX

[BENCH_PX_OUT]
DRIVER=STANDARD
PATH=$work/px-dest
DEFAULT DRIVER=PARADOX
INI
export SELVANE_ALIASES="$work/aliases.conf"
pg="sqlserver:DRIVER=SQL Server;SERVER=127.0.0.1;PORT=$port;DATABASE=selvane;UID=selvane"

# The source tables: made in SQLite, brought into Paradox by the tool itself (one table after
# another: SQLite is not what is measured).
{
  echo "CREATE TABLE seed (stevilka INTEGER, stranka INTEGER, artikel VARCHAR(10),"
  echo "  kolicina INTEGER, cena NUMERIC(12,2), datum DATE, opis VARCHAR(40), kraj VARCHAR(20));"
  echo "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $rows)"
  echo "INSERT INTO seed SELECT i, i % 240 + 1, 'A' || (1000 + i % 60), i % 40 + 1,"
  echo "  (i % 100000) / 100.0, date('2020-01-01', '+' || (i % 2000) || ' days'),"
  echo "  'Račun št. ' || i || ' za Žalec', 'Škofja Loka' FROM n;"
  for t in $(seq 1 "$tables"); do echo "CREATE TABLE racuni$t AS SELECT * FROM seed;"; done
  echo "DROP TABLE seed;"
} | sqlite3 "$work/source.sqlite"
"$transfer" --from "sqlserver:DRIVER=SQLite3;Database=$work/source.sqlite" --to paradox:BENCH_PX \
  --progress none --error-log "$work/errors.log" >"$work/make-source.log"

pg_count() {
  local total=0 t
  for t in $(seq 1 "$tables"); do
    total=$((total + $(psql_bench -t -A -c "SELECT count(*) FROM racuni$t")))
  done
  echo "$total"
}
pg_drop() {
  local t
  for t in $(seq 1 "$tables"); do echo "DROP TABLE IF EXISTS racuni$t;"; done |
    psql_bench -c "SET client_min_messages = warning" -f -
}
# The copied counts of the status table selvane-transfer prints at its end.
px_count() { grep -i '^racuni[0-9]* ' "$work/$1.log" | awk '{gsub(",", "", $3); s += $3} END {print s}'; }
px_drop() { rm -rf "$work/px-dest" && mkdir -p "$work/px-dest"; }
rss() { sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$1"; }

names=()
declare -A seconds peak loaded
measure() {
  local name=$1 counter=$2 started ended
  shift 2
  names+=("$name")
  started=$(date +%s.%N)
  /usr/bin/time -v -o "$work/$name.time" "$@" >"$work/$name.log" 2>&1 ||
    echo "jobs: $name failed; see $work/$name.log" >&2
  ended=$(date +%s.%N)
  seconds[$name]=$(echo "$ended - $started" | bc -l)
  peak[$name]=$(rss "$work/$name.time")
  loaded[$name]=$($counter "$name")
}
run=("$transfer" --from paradox:BENCH_PX --progress none --error-log "$work/errors.log")
for jobs in 1 2 4; do
  pg_drop
  measure "Paradox->PostgreSQL-j$jobs" pg_count "${run[@]}" --to "$pg" \
    --to-password-env PGPASSWORD --jobs "$jobs"
  px_drop
  measure "Paradox->Paradox-j$jobs" px_count "${run[@]}" --to paradox:BENCH_PX_OUT --jobs "$jobs"
done

total=$((tables * rows))
echo "$tables tables x $rows rows x 8 columns, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-26s %9s %10s %10s %12s %10s\n' route seconds rows/s "x --jobs 1" "peak RSS MB" arrived
for name in "${names[@]}"; do
  one=${name%-j*}-j1
  rate=$(echo "$total / ${seconds[$name]}" | bc -l)
  printf '%-26s %9.2f %10.0f %10.2f %12.1f %10s\n' "$name" "${seconds[$name]}" "$rate" \
    "$(echo "${seconds[$one]} / ${seconds[$name]}" | bc -l)" \
    "$(echo "${peak[$name]} / 1024" | bc -l)" "${loaded[$name]}"
done
[ ! -s "$work/errors.log" ] || echo "error log: $work/errors.log ($(wc -l <"$work/errors.log") lines)"
