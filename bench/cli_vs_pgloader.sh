#!/usr/bin/env bash
# selvane-transfer against pgloader and psql \copy: one table of ROWS rows (default 1,000,000)
# from an SQLite file into PostgreSQL, each loader in turn into the same empty server, which
# the script starts on 127.0.0.1 for the run and stops at its end (tests/support/odbc-fixture.sh).
#
#   bench/cli_vs_pgloader.sh [--build DIR] [--rows N]
#
# Prints per loader: seconds, rows/s, peak RSS (/usr/bin/time -v), the rows PostgreSQL then
# holds, and the ratios to selvane-transfer. Needs sqlite3, pgloader and PostgreSQL 15; run by
# hand, not by CI. Everything goes into DIR/bench-cli (removed at the start of each run).
# SELVANE_BENCH_DRIVER_OPTIONS adds KEY=VALUE;... to selvane-transfer's destination
# connection string, to try the PostgreSQL driver's settings.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
rows=1000000
while (($#)); do
  case "$1" in
    --build) build=${2:?}; shift 2 ;;
    --rows) rows=${2:?}; shift 2 ;;
    -h | --help) sed -n '2,10p' "$0"; exit 0 ;;
    *) echo "cli_vs_pgloader: unknown option $1" >&2; exit 2 ;;
  esac
done
for tool in sqlite3 pgloader /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "cli_vs_pgloader: $tool not found" >&2; exit 1; }
done
transfer=$(cd "$build" && pwd)/tools/selvane-transfer/selvane-transfer
[ -x "$transfer" ] || { echo "cli_vs_pgloader: build selvane-transfer first" >&2; exit 1; }

work=$(cd "$build" && pwd)/bench-cli
rm -rf "$work"
mkdir -p "$work"
fixture=tests/support/odbc-fixture.sh
port=$(bash "$fixture" start-server "$work/pg" | tail -n 1)
trap 'bash "$fixture" stop-server "$work/pg" >/dev/null 2>&1 || true' EXIT
export PGPASSWORD=Selvane-test-1
psql_bench() { psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" -U selvane -d selvane "$@"; }

# The source: integers, a float and text with Slovenian letters, as a company's records are.
sqlite3 "$work/source.sqlite" <<SQL
CREATE TABLE racuni (stevilka INTEGER, stranka INTEGER, artikel VARCHAR(10), kolicina DOUBLE,
                     opis VARCHAR(40));
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $rows)
INSERT INTO racuni SELECT i, i % 240 + 1, 'A' || (1000 + i % 60), (i % 40 + 1) / 4.0,
                          'Račun št. ' || i || ' za Žalec, Škofja Loka'
FROM n;
SQL
sqlite3 -csv "$work/source.sqlite" "SELECT * FROM racuni" >"$work/racuni.csv"

# The drivers, registered for this run only; the destination is PostgreSQL under the name
# "SQL Server", as the transfer knows it.
driver() { ls /usr/lib/*/odbc/"$1" 2>/dev/null | head -n 1; }
mkdir -p "$work/odbc"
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

count() { psql_bench -t -A -c "SELECT count(*) FROM racuni"; }
drop() { psql_bench -c "SET client_min_messages = warning" -c "DROP TABLE IF EXISTS racuni"; }
rss() { sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$1"; }

declare -A seconds peak loaded
measure() {
  local name=$1
  shift
  local started ended
  started=$(date +%s.%N)
  /usr/bin/time -v -o "$work/$name.time" "$@" >"$work/$name.log" 2>&1 ||
    { cat "$work/$name.log" >&2; echo "cli_vs_pgloader: $name failed" >&2; exit 1; }
  ended=$(date +%s.%N)
  seconds[$name]=$(echo "$ended - $started" | bc -l)
  peak[$name]=$(rss "$work/$name.time")
  loaded[$name]=$(count)
}

drop
measure selvane-transfer "$transfer" \
  --from "sqlserver:DRIVER=SQLite3;Database=$work/source.sqlite" \
  --to "sqlserver:DRIVER=SQL Server;SERVER=127.0.0.1;PORT=$port;DATABASE=selvane;UID=selvane${SELVANE_BENCH_DRIVER_OPTIONS:+;$SELVANE_BENCH_DRIVER_OPTIONS}" \
  --to-password-env PGPASSWORD --progress none --error-log "$work/errors.log"
drop
measure pgloader pgloader "sqlite://$work/source.sqlite" \
  "postgresql://selvane:$PGPASSWORD@127.0.0.1:$port/selvane"
drop
psql_bench -c "CREATE TABLE racuni (stevilka INTEGER, stranka INTEGER, artikel CHAR(10),
                                    kolicina FLOAT, opis CHAR(40))"
measure psql-copy psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" -U selvane -d selvane \
  -c "\\copy racuni FROM '$work/racuni.csv' CSV"

echo "SQLite -> PostgreSQL, $rows rows, one table ($(nproc) cores)"
printf '%-18s %9s %12s %14s %12s %16s\n' loader seconds rows/s "peak RSS MB" "rows loaded" "time vs selvane"
base=${seconds[selvane-transfer]}
for name in selvane-transfer pgloader psql-copy; do
  printf '%-18s %9.2f %12.0f %14.1f %12s %15.2fx\n' "$name" "${seconds[$name]}" \
    "$(echo "$rows / ${seconds[$name]}" | bc -l)" "$(echo "${peak[$name]} / 1024" | bc -l)" \
    "${loaded[$name]}" "$(echo "${seconds[$name]} / $base" | bc -l)"
done
