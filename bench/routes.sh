#!/usr/bin/env bash
# Every route of selvane-transfer between Paradox, SQLite and PostgreSQL, side by side with
# psql \copy and pgloader, in one run: one table of ROWS rows (default 1,000,000) of eight
# columns (integers, numeric(12,2), a date, text with č š ž).
#
#   bench/routes.sh [ROWS] [--build DIR]
#
# Prints per loader: seconds, rows/s, the ratios of its rows/s to \copy's and to pgloader's,
# peak RSS (/usr/bin/time -v) and the rows that arrived. A private PostgreSQL 15 is started on
# 127.0.0.1 for the run and stopped at its end (tests/support/odbc-fixture.sh); everything
# goes into DIR/bench-routes, removed at the start of each run. Needs sqlite3, pgloader and
# /usr/bin/time; run by hand, not by CI. The machine is shared: compare ratios of one run.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
rows=1000000
while (($#)); do
  case "$1" in
    --build) build=${2:?}; shift 2 ;;
    -h | --help) sed -n '2,12p' "$0"; exit 0 ;;
    [0-9]*) rows=$1; shift ;;
    *) echo "routes: unknown argument $1" >&2; exit 2 ;;
  esac
done
for tool in sqlite3 pgloader /usr/bin/time psql bc; do
  command -v "$tool" >/dev/null || { echo "routes: $tool not found" >&2; exit 1; }
done
transfer=$(cd "$build" && pwd)/tools/selvane-transfer/selvane-transfer
[ -x "$transfer" ] || { echo "routes: build selvane-transfer first" >&2; exit 1; }

work=$(cd "$build" && pwd)/bench-routes
rm -rf "$work"
mkdir -p "$work"
fixture=tests/support/odbc-fixture.sh
port=$(bash "$fixture" start-server "$work/pg" | tail -n 1)
trap 'bash "$fixture" stop-server "$work/pg" >/dev/null 2>&1 || true' EXIT
export PGPASSWORD=Selvane-test-1
psql_bench() { psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" -U selvane -d selvane "$@"; }

# The source table, made once in SQLite and, for the other sources, brought there by the
# loaders themselves.
sqlite3 "$work/source.sqlite" <<SQL
CREATE TABLE racuni (stevilka INTEGER, stranka INTEGER, artikel VARCHAR(10), kolicina INTEGER,
                     cena NUMERIC(12,2), datum DATE, opis VARCHAR(40), kraj VARCHAR(20));
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $rows)
INSERT INTO racuni SELECT i, i % 240 + 1, 'A' || (1000 + i % 60), i % 40 + 1,
                          (i % 100000) / 100.0, date('2020-01-01', '+' || (i % 2000) || ' days'),
                          'Račun št. ' || i || ' za Žalec', 'Škofja Loka'
FROM n;
SQL
sqlite3 -csv "$work/source.sqlite" "SELECT * FROM racuni" >"$work/racuni.csv"

# The drivers, registered for this run only; PostgreSQL goes by the name "SQL Server", as the
# transfer knows it, and the Paradox folders by aliases.
driver() { ls /usr/lib/*/odbc/"$1" 2>/dev/null | head -n 1; }
mkdir -p "$work/odbc" "$work/px-source" "$work/px-dest"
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
sqlite_source="sqlserver:DRIVER=SQLite3;Database=$work/source.sqlite"
sqlite_dest="sqlserver:DRIVER=SQLite3;Database=$work/dest.sqlite"

pg_count() { psql_bench -t -A -c "SELECT count(*) FROM racuni"; }
pg_drop() { psql_bench -c "SET client_min_messages = warning" -c "DROP TABLE IF EXISTS racuni"; }
sqlite_count() { sqlite3 "$work/dest.sqlite" "SELECT count(*) FROM racuni"; }
# The copied count of the status table selvane-transfer prints at its end.
px_count() { grep -i '^racuni ' "$work/$1.log" | awk '{print $3}' | tr -d ,; }
rss() { sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$1"; }

names=()
declare -A seconds peak loaded failed
measure() {
  local name=$1 counter=$2
  shift 2
  local started ended
  started=$(date +%s.%N)
  names+=("$name")
  if ! /usr/bin/time -v -o "$work/$name.time" "$@" >"$work/$name.log" 2>&1; then
    # A route that fails is shown as failed with its first error-log line; the others run.
    failed[$name]=$(head -n 1 "$work/errors.log" 2>/dev/null || tail -n 1 "$work/$name.log")
    : >"$work/errors.log"
    return 0
  fi
  ended=$(date +%s.%N)
  seconds[$name]=$(echo "$ended - $started" | bc -l)
  peak[$name]=$(rss "$work/$name.time")
  loaded[$name]=$($counter "$name")
}
transfer_run=("$transfer" --progress none --error-log "$work/errors.log" --drop)

pg_drop
psql_bench -c "CREATE TABLE racuni (stevilka INTEGER, stranka INTEGER, artikel VARCHAR(10),
                 kolicina INTEGER, cena NUMERIC(12,2), datum DATE, opis VARCHAR(40),
                 kraj VARCHAR(20))"
measure 'psql \copy' pg_count psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" \
  -U selvane -d selvane -c "\\copy racuni FROM '$work/racuni.csv' CSV"
# The table \copy loaded is the PostgreSQL source.
rm -f "$work/dest.sqlite"
measure 'PostgreSQL->SQLite' sqlite_count "${transfer_run[@]}" --from "$pg" \
  --from-password-env PGPASSWORD --to "$sqlite_dest"
measure 'PostgreSQL->Paradox' px_count "${transfer_run[@]}" --from "$pg" \
  --from-password-env PGPASSWORD --to paradox:BENCH_PX_OUT
pg_drop
measure 'pgloader SQLite->PG' pg_count pgloader "sqlite://$work/source.sqlite" \
  "postgresql://selvane:$PGPASSWORD@127.0.0.1:$port/selvane"
pg_drop
measure 'SQLite->PostgreSQL' pg_count "${transfer_run[@]}" --from "$sqlite_source" --to "$pg" \
  --to-password-env PGPASSWORD
measure 'SQLite->Paradox' px_count "${transfer_run[@]}" --from "$sqlite_source" \
  --to paradox:BENCH_PX_OUT
# The Paradox source is the table that route just wrote.
mv "$work/px-dest"/* "$work/px-source"/
pg_drop
measure 'Paradox->PostgreSQL' pg_count "${transfer_run[@]}" --from paradox:BENCH_PX --to "$pg" \
  --to-password-env PGPASSWORD
rm -f "$work/dest.sqlite"
measure 'Paradox->SQLite' sqlite_count "${transfer_run[@]}" --from paradox:BENCH_PX \
  --to "$sqlite_dest"
rm -f "$work/dest.sqlite"
measure 'SQLite->SQLite' sqlite_count "${transfer_run[@]}" --from "$sqlite_source" \
  --to "$sqlite_dest"
rm -rf "$work/px-dest"/*
measure 'Paradox->Paradox' px_count "${transfer_run[@]}" --from paradox:BENCH_PX \
  --to paradox:BENCH_PX_OUT

echo "$rows rows x 8 columns, one table, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-22s %9s %10s %10s %11s %12s %10s\n' route seconds rows/s "x \\copy" "x pgloader" \
  "peak RSS MB" arrived
copy_rate=$(echo "$rows / ${seconds['psql \copy']}" | bc -l)
pgloader_rate=$(echo "$rows / ${seconds['pgloader SQLite->PG']}" | bc -l)
for name in "${names[@]}"; do
  if [ -n "${failed[$name]:-}" ]; then
    printf '%-22s failed: %s\n' "$name" "${failed[$name]}"
    continue
  fi
  rate=$(echo "$rows / ${seconds[$name]}" | bc -l)
  printf '%-22s %9.2f %10.0f %10.2f %11.2f %12.1f %10s\n' "$name" "${seconds[$name]}" "$rate" \
    "$(echo "$rate / $copy_rate" | bc -l)" "$(echo "$rate / $pgloader_rate" | bc -l)" \
    "$(echo "${peak[$name]} / 1024" | bc -l)" "${loaded[$name]}"
done
