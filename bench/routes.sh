#!/usr/bin/env bash
# Every route of selvane-transfer between Paradox, SQLite, PostgreSQL and MariaDB, and between
# Paradox and InterBase, side by side with psql \copy, MariaDB's LOAD DATA and pgloader, in one
# run: one table of ROWS rows (default 1,000,000) of eight columns (integers, numeric(12,2), a
# date, text with č š ž).
#
#   bench/routes.sh [ROWS] [--build DIR] [--only ROUTE,ROUTE,...]
#
# --only runs only the routes named (as "Paradox->PostgreSQL"; the route that makes the
# Paradox source, SQLite->Paradox, and psql \copy always run, pgloader only when named).
#
# Prints per loader: seconds, rows/s, the ratios of its rows/s to \copy's and to pgloader's,
# peak RSS (/usr/bin/time -v), the rows that arrived, counted in the destination (in the
# tool's own status table for Paradox and InterBase), and the loader's own processor seconds
# (a server's work on the other side is not in them). A private PostgreSQL 15 and MariaDB 10.11
# are started on 127.0.0.1 for the run and stopped at its end (tests/support/odbc-fixture.sh);
# each holds the source table in database selvane and takes the copies in database dest.
# Everything goes into DIR/bench-routes, removed at the start of each run. Needs sqlite3,
# pgloader, mariadb, isql-fb and /usr/bin/time; run by hand, not by CI. The machine is
# shared: compare ratios of one run.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
rows=1000000
only=
while (($#)); do
  case "$1" in
    --build) build=${2:?}; shift 2 ;;
    --only) only=",${2:?},"; shift 2 ;;
    -h | --help) sed -n '2,21p' "$0"; exit 0 ;;
    [0-9]*) rows=$1; shift ;;
    *) echo "routes: unknown argument $1" >&2; exit 2 ;;
  esac
done
for tool in sqlite3 pgloader /usr/bin/time psql bc mariadb isql-fb; do
  command -v "$tool" >/dev/null || { echo "routes: $tool not found" >&2; exit 1; }
done
transfer=$(cd "$build" && pwd)/tools/selvane-transfer/selvane-transfer
[ -x "$transfer" ] || { echo "routes: build selvane-transfer first" >&2; exit 1; }

work=$(cd "$build" && pwd)/bench-routes
rm -rf "$work"
mkdir -p "$work"
fixture=tests/support/odbc-fixture.sh
stop_servers() {
  bash "$fixture" stop-server "$work/pg" >/dev/null 2>&1 || true
  bash "$fixture" stop-mariadb "$work/mariadb" >/dev/null 2>&1 || true
}
trap stop_servers EXIT
port=$(bash "$fixture" start-server "$work/pg" | tail -n 1)
mport=$(bash "$fixture" start-mariadb "$work/mariadb" | tail -n 1)
export PGPASSWORD=Selvane-test-1 MYSQL_PWD=Selvane-test-1
psql_in() {
  local db=$1
  shift
  psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" -U selvane -d "$db" "$@"
}
psql_bench() { psql_in selvane "$@"; }
maria_in() {
  local db=$1
  shift
  mariadb --no-defaults -h 127.0.0.1 -P "$mport" -u selvane -D "$db" "$@"
}
psql_bench -c "CREATE DATABASE dest OWNER selvane"
maria_in selvane -e "CREATE DATABASE dest"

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

# The drivers, registered for this run only, and the Paradox folders and the InterBase
# database by aliases.
driver() { ls /usr/lib/*/odbc/"$1" 2>/dev/null | head -n 1; }
mkdir -p "$work/odbc" "$work/px-source" "$work/px-dest" "$work/ib"
cat >"$work/odbc/odbcinst.ini" <<INI
[SQLite3]
Driver=$(driver libsqlite3odbc.so)

[PostgreSQL]
Driver=$(driver psqlodbca.so)
Debug=0
CommLog=0

[MariaDB]
Driver=$(driver libmaodbc.so)
INI
: >"$work/odbc/odbc.ini"
export ODBCSYSINI="$work/odbc" ODBCINI="$work/odbc/odbc.ini"
export FIREBIRD_LOCK="$work/ib/lock"
echo "CREATE DATABASE '$work/ib/dest.fdb' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;" |
  isql-fb -q >"$work/ib/create.log" 2>&1
cat >"$work/aliases.conf" <<INI
[BENCH_PX]
DRIVER=STANDARD
PATH=$work/px-source
DEFAULT DRIVER=PARADOX

[BENCH_PX_OUT]
DRIVER=STANDARD
PATH=$work/px-dest
DEFAULT DRIVER=PARADOX

[BENCH_IB]
DRIVER=INTRBASE
SERVER NAME=$work/ib/dest.fdb
INI
export SELVANE_ALIASES="$work/aliases.conf"

# Each kind as a source (its end option and its password option) and as a destination.
pg_at() { echo "sqlserver:DRIVER=PostgreSQL;SERVER=127.0.0.1;PORT=$port;DATABASE=$1;UID=selvane"; }
maria_at() { echo "sqlserver:DRIVER=MariaDB;SERVER=127.0.0.1;PORT=$mport;DATABASE=$1;UID=selvane"; }
declare -A from to
from[Paradox]="paradox:BENCH_PX"
from[SQLite]="sqlserver:DRIVER=SQLite3;Database=$work/source.sqlite"
from[PostgreSQL]="$(pg_at selvane)"
from[MariaDB]="$(maria_at selvane)"
from[InterBase]="interbase:BENCH_IB"
to[Paradox]="paradox:BENCH_PX_OUT"
to[SQLite]="sqlserver:DRIVER=SQLite3;Database=$work/dest.sqlite"
to[PostgreSQL]="$(pg_at dest)"
to[MariaDB]="$(maria_at dest)"
to[InterBase]="interbase:BENCH_IB"
declare -A password=([PostgreSQL]=PGPASSWORD [MariaDB]=MYSQL_PWD)

pg_count() { psql_in dest -t -A -c "SELECT count(*) FROM racuni"; }
maria_count() { maria_in dest -N -e "SELECT count(*) FROM racuni"; }
sqlite_count() { sqlite3 "$work/dest.sqlite" "SELECT count(*) FROM racuni"; }
# The copied count of the status table selvane-transfer prints at its end.
status_count() { grep -i '^racuni ' "$work/$1.log" | awk '{print $3}' | tr -d ,; }
declare -A counter=([Paradox]=status_count [SQLite]=sqlite_count [PostgreSQL]=pg_count
  [MariaDB]=maria_count [InterBase]=status_count)
rss() { sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$1"; }
# The loader's own processor seconds (user + system): on a busy machine the wall time is
# mostly waiting for a core, and this says what the loader itself took.
cpu() {
  awk -F': ' '/User time|System time/ {s += $2} END {printf "%.2f", s}' "$1"
}

names=()
declare -A seconds peak loaded failed processor
# wanted NAME: whether NAME runs in this run.
wanted() { [ -z "$only" ] || [[ "$only" == *",$1,"* ]]; }
measure() {
  local name=$1 count=$2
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
  processor[$name]=$(cpu "$work/$name.time")
  loaded[$name]=$($count "$name")
}
transfer_run=("$transfer" --progress none --error-log "$work/errors.log" --drop)
# route SOURCE DESTINATION: one run of the tool into a destination emptied first.
route() {
  local source=$1 dest=$2 options=()
  [ -n "${password[$source]:-}" ] && options+=(--from-password-env "${password[$source]}")
  [ -n "${password[$dest]:-}" ] && options+=(--to-password-env "${password[$dest]}")
  [ "$source->$dest" = "SQLite->Paradox" ] || wanted "$source->$dest" || return 0
  case "$dest" in
    Paradox) rm -rf "$work/px-dest"/* ;;
    SQLite) rm -f "$work/dest.sqlite" ;;
  esac
  measure "$source->$dest" "${counter[$dest]}" "${transfer_run[@]}" --from "${from[$source]}" \
    --to "${to[$dest]}" "${options[@]}"
}

table='racuni (stevilka INTEGER, stranka INTEGER, artikel VARCHAR(10), kolicina INTEGER,
  cena NUMERIC(12,2), datum DATE, opis VARCHAR(40), kraj VARCHAR(20))'
# The peers load the PostgreSQL and MariaDB sources from the CSV file.
psql_bench -c "CREATE TABLE $table"
measure 'psql \copy' true psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" \
  -U selvane -d selvane -c "\\copy racuni FROM '$work/racuni.csv' CSV"
loaded['psql \copy']=$(psql_bench -t -A -c "SELECT count(*) FROM racuni")
maria_in selvane -e "CREATE TABLE $table CHARACTER SET utf8mb4"
wanted 'MariaDB LOAD DATA' && measure 'MariaDB LOAD DATA' true mariadb --no-defaults --local-infile=1 -h 127.0.0.1 \
  -P "$mport" -u selvane -D selvane -e "LOAD DATA LOCAL INFILE '$work/racuni.csv' INTO TABLE
  racuni CHARACTER SET utf8mb4 FIELDS TERMINATED BY ',' OPTIONALLY ENCLOSED BY '\"'"
loaded['MariaDB LOAD DATA']=$(maria_in selvane -N -e "SELECT count(*) FROM racuni")
if wanted 'pgloader SQLite->PG'; then
  measure 'pgloader SQLite->PG' pg_count pgloader "sqlite://$work/source.sqlite" \
    "postgresql://selvane:$PGPASSWORD@127.0.0.1:$port/dest"
  psql_in dest -c "DROP TABLE IF EXISTS racuni"
fi

# The Paradox source is the table the first route writes.
route SQLite Paradox
cp "$work/px-dest"/* "$work/px-source"/
for source in Paradox SQLite PostgreSQL MariaDB; do
  for dest in Paradox SQLite PostgreSQL MariaDB; do
    [ "$source->$dest" = "SQLite->Paradox" ] || route "$source" "$dest"
  done
done
# The InterBase source is the table Paradox->InterBase writes.
route Paradox InterBase
route InterBase Paradox

echo "$rows rows x 8 columns, one table, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-22s %9s %10s %10s %11s %12s %10s %8s\n' route seconds rows/s "x \\copy" "x pgloader" \
  "peak RSS MB" arrived "CPU s"
copy_rate=$(echo "$rows / ${seconds['psql \copy']}" | bc -l)
# A peer that failed leaves its ratio column at 0.
pgloader_rate=0
if [ -n "${seconds['pgloader SQLite->PG']:-}" ]; then
  pgloader_rate=$(echo "$rows / ${seconds['pgloader SQLite->PG']}" | bc -l)
fi
for name in "${names[@]}"; do
  if [ -n "${failed[$name]:-}" ]; then
    printf '%-22s failed: %s\n' "$name" "${failed[$name]}"
    continue
  fi
  rate=$(echo "$rows / ${seconds[$name]}" | bc -l)
  versus_pgloader=0
  [ "$pgloader_rate" = 0 ] || versus_pgloader=$(echo "$rate / $pgloader_rate" | bc -l)
  printf '%-22s %9.2f %10.0f %10.2f %11.2f %12.1f %10s %8s\n' "$name" "${seconds[$name]}" \
    "$rate" "$(echo "$rate / $copy_rate" | bc -l)" "$versus_pgloader" \
    "$(echo "${peak[$name]} / 1024" | bc -l)" "${loaded[$name]}" "${processor[$name]}"
done
