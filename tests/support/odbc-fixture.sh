#!/usr/bin/env bash
# Real ODBC drivers for the test programs: a private PostgreSQL 15 server on 127.0.0.1 and a
# private ODBC configuration (never /etc) that registers the SQLite and PostgreSQL drivers.
#
#   odbc-fixture.sh setup DIR [SETUP]  start the shared server, write DIR/odbc/*.ini and
#                                      DIR/fixture.env (sourced by nothing; read by the tests);
#                                      SETUP, the project's ODBC setup library, becomes the
#                                      Setup library of the "SQL Server" driver
#   odbc-fixture.sh cleanup DIR        stop the shared server and remove what setup made
#   odbc-fixture.sh start-server DIR   start a further, short-lived server in DIR; prints its port
#   odbc-fixture.sh stop-server DIR [fast|immediate]
#                                      stop such a server and remove DIR
#
# PostgreSQL refuses to run as root, so under root the server runs as the postgres user (or
# nobody) in a data directory that user owns.
set -euo pipefail

PG_BIN=${SELVANE_PG_BIN:-/usr/lib/postgresql/15/bin}
PG_ROLE=selvane
PG_PASSWORD=Selvane-test-1
PG_DATABASE=selvane
# A second role whose name and password carry Slovenian letters.
PG_ROLE_UTF8='uporabnik_čšž'
PG_PASSWORD_UTF8='Geslo-ČŠŽ-čšž'

die() {
  echo "odbc-fixture: $*" >&2
  exit 1
}

server_user() {
  if [ "$(id -u)" -ne 0 ]; then
    echo ""
  elif id postgres >/dev/null 2>&1; then
    echo postgres
  else
    echo nobody
  fi
}

as_server() {
  local user
  user=$(server_user)
  if [ -n "$user" ]; then
    runuser -u "$user" -- "$@"
  else
    "$@"
  fi
}

driver_path() {
  local name=$1 path
  for path in /usr/lib/*/odbc/"$name" /usr/lib/odbc/"$name" /usr/lib64/"$name" /usr/lib/*/"$name"; do
    if [ -e "$path" ]; then
      echo "$path"
      return 0
    fi
  done
  die "ODBC driver $name not found (scripts/install-deps.sh installs it)"
}

port_in_use() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# start_server DIR: initdb and start a server in DIR; writes DIR/port.
start_server() {
  local dir=$1 user port attempt
  [ -x "$PG_BIN/initdb" ] || die "PostgreSQL 15 not found in $PG_BIN"
  stop_server "$dir" immediate 2>/dev/null || true
  rm -rf "$dir"
  mkdir -p "$dir/data" "$dir/sock"
  user=$(server_user)
  if [ -n "$user" ]; then
    chown -R "$user" "$dir"
  fi
  as_server "$PG_BIN/initdb" -D "$dir/data" -U postgres -E UTF8 --locale=C \
    --auth-local=trust --auth-host=scram-sha-256 --no-sync >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; die "initdb failed"; }
  for attempt in 1 2 3 4 5 6 7 8; do
    port=$((20000 + (RANDOM * 32768 + RANDOM) % 40000))
    port_in_use "$port" && continue
    if as_server "$PG_BIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-p $port -c listen_addresses=127.0.0.1 -c unix_socket_directories=$dir/sock \
          -c fsync=off -c full_page_writes=off -c synchronous_commit=off \
          -c max_connections=60 -c shared_buffers=16MB -c logging_collector=off" \
      start >/dev/null 2>&1; then
      echo "$port" >"$dir/port"
      return 0
    fi
  done
  cat "$dir/server.log" >&2 || true
  die "could not start PostgreSQL in $dir"
}

psql_admin() {
  local dir=$1 db=$2
  shift 2
  "$PG_BIN/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir/sock" -p "$(cat "$dir/port")" -U postgres \
    -d "$db" "$@"
}

# Roles, the SQL Server column types the transfer creates, and the test database.
prepare_server() {
  local dir=$1
  psql_admin "$dir" template1 <<SQL
CREATE ROLE $PG_ROLE LOGIN SUPERUSER PASSWORD '$PG_PASSWORD';
CREATE ROLE "$PG_ROLE_UTF8" LOGIN PASSWORD '$PG_PASSWORD_UTF8';
CREATE DOMAIN image AS bytea;
CREATE DOMAIN datetime AS timestamp(3);
SQL
  psql_admin "$dir" template1 -c "CREATE DATABASE $PG_DATABASE OWNER $PG_ROLE"
  psql_admin "$dir" "$PG_DATABASE" -c "GRANT ALL ON SCHEMA public TO PUBLIC"
}

stop_server() {
  local dir=$1 mode=${2:-fast}
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_server "$PG_BIN/pg_ctl" -D "$dir/data" -m "$mode" -w -t 60 stop >/dev/null 2>&1 || true
  fi
}

write_odbc_config() {
  local dir=$1 setup=${2:-} port sqlite pg
  port=$(cat "$dir/pg/port")
  sqlite=$(driver_path libsqlite3odbc.so)
  pg=$(driver_path psqlodbca.so)
  mkdir -p "$dir/odbc" "$dir/sqlite"
  # Logging off everywhere: the drivers would otherwise write their logs into /tmp.
  cat >"$dir/odbc/odbcinst.ini" <<INI
[ODBC]
Trace=No
TraceFile=$dir/odbc/trace.log

[SQLite3]
Description=SQLite3 ODBC driver
Driver=$sqlite
Setup=$sqlite

[PostgreSQL ANSI]
Description=PostgreSQL ODBC driver (ANSI)
Driver=$pg
Debug=0
CommLog=0

[SQL Server]
Description=PostgreSQL ODBC driver (ANSI) under the SQL Server name
Driver=$pg
Debug=0
CommLog=0
${setup:+Setup=$setup}
INI
  cat >"$dir/odbc/odbc.ini" <<INI
[selvane_pg]
Driver=PostgreSQL ANSI
Servername=127.0.0.1
Port=$port
Database=$PG_DATABASE
Debug=0
CommLog=0

[selvane_pg_login]
Driver=PostgreSQL ANSI
Servername=127.0.0.1
Port=$port
Database=$PG_DATABASE
Username=$PG_ROLE
Password=$PG_PASSWORD
Debug=0
CommLog=0

[selvane_mssql]
Driver=SQL Server
Servername=127.0.0.1
Port=$port
Database=$PG_DATABASE
Debug=0
CommLog=0

[selvane_sqlite]
Driver=SQLite3
Database=$dir/sqlite/selvane.db
Timeout=20000
INI
  cat >"$dir/odbc/user-odbc.ini" <<INI
[selvane_user_sqlite]
Driver=SQLite3
Database=$dir/sqlite/user.db
Timeout=20000
INI
  cat >"$dir/fixture.env" <<ENV
ODBCSYSINI=$dir/odbc
ODBCINI=$dir/odbc/user-odbc.ini
SELVANE_PG_HOST=127.0.0.1
SELVANE_PG_PORT=$port
SELVANE_PG_DATABASE=$PG_DATABASE
SELVANE_PG_USER=$PG_ROLE
SELVANE_PG_PASSWORD=$PG_PASSWORD
SELVANE_PG_USER_UTF8=$PG_ROLE_UTF8
SELVANE_PG_PASSWORD_UTF8=$PG_PASSWORD_UTF8
SELVANE_SQLITE_DATABASE=$dir/sqlite/selvane.db
ENV
}

cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || die "usage: $0 setup|cleanup|start-server|stop-server DIR"
case "$cmd" in
  setup)
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    rm -f "$dir/fixture.env"
    start_server "$dir/pg"
    prepare_server "$dir/pg"
    rm -rf "$dir/sqlite"
    write_odbc_config "$dir" "${3:-}"
    echo "PostgreSQL on 127.0.0.1:$(cat "$dir/pg/port"), ODBC configuration in $dir/odbc"
    ;;
  cleanup)
    [ -d "$dir" ] || exit 0
    dir=$(cd "$dir" && pwd)
    stop_server "$dir/pg" fast
    # Servers a test started and could not stop (it crashed) go too.
    for extra in "$dir"/scratch/*/; do
      [ -d "$extra" ] && stop_server "${extra%/}" immediate
    done
    rm -rf "$dir/pg" "$dir/scratch" "$dir/sqlite" "$dir/files" "$dir/fixture.env"
    ;;
  start-server)
    start_server "$dir"
    psql_admin "$dir" template1 \
      -c "CREATE ROLE $PG_ROLE LOGIN SUPERUSER PASSWORD '$PG_PASSWORD'" \
      -c "CREATE DATABASE $PG_DATABASE OWNER $PG_ROLE"
    cat "$dir/port"
    ;;
  stop-server)
    stop_server "$dir" "${3:-fast}"
    rm -rf "$dir"
    ;;
  *)
    die "unknown command $cmd"
    ;;
esac
