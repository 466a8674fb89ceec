#!/usr/bin/env bash
# Real ODBC drivers for the test programs: a private PostgreSQL 15 server and a private
# MariaDB 10.11 server on 127.0.0.1, and a private ODBC configuration (never /etc) that
# registers the SQLite, PostgreSQL and MariaDB drivers. Both servers are stock: the tests see
# what a user's freshly installed server offers, and whatever the transfer needs it must make
# itself.
#
#   odbc-fixture.sh setup DIR [SETUP]  start the shared server, write DIR/odbc/*.ini and
#                                      DIR/fixture.env (sourced by nothing; read by the tests);
#                                      SETUP, the project's ODBC setup library, becomes the
#                                      Setup library of the "SQL Server" driver
#   odbc-fixture.sh cleanup DIR        stop the shared server and remove what setup made
#   odbc-fixture.sh start-server DIR   start a further, short-lived server in DIR; prints its port
#   odbc-fixture.sh stop-server DIR [fast|immediate]
#                                      stop such a server and remove DIR
#   odbc-fixture.sh start-mariadb DIR  likewise a further MariaDB server; prints its port
#   odbc-fixture.sh stop-mariadb DIR   stop it and remove DIR
#
# PostgreSQL refuses to run as root, so under root the server runs as the postgres user (or
# nobody) in a data directory that user owns; MariaDB likewise as the mysql user.
set -euo pipefail

PG_BIN=${SELVANE_PG_BIN:-/usr/lib/postgresql/15/bin}
PG_ROLE=selvane
PG_PASSWORD=Selvane-test-1
PG_DATABASE=selvane
# A second role whose name and password carry Slovenian letters.
PG_ROLE_UTF8='uporabnik_čšž'
PG_PASSWORD_UTF8='Geslo-ČŠŽ-čšž'
MARIADB_USER=selvane
MARIADB_PASSWORD=Selvane-test-1
MARIADB_DATABASE=selvane

die() {
  echo "odbc-fixture: $*" >&2
  exit 1
}

# server_user [ACCOUNT]: the account a server runs as (empty: the current one).
server_user() {
  local account=${1:-postgres}
  if [ "$(id -u)" -ne 0 ]; then
    echo ""
  elif id "$account" >/dev/null 2>&1; then
    echo "$account"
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

as_mariadb() {
  local user
  user=$(server_user mysql)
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

# The roles and the test database, made the ordinary way: nothing else goes into the server.
prepare_server() {
  local dir=$1
  psql_admin "$dir" template1 <<SQL
CREATE ROLE $PG_ROLE LOGIN SUPERUSER PASSWORD '$PG_PASSWORD';
CREATE ROLE "$PG_ROLE_UTF8" LOGIN PASSWORD '$PG_PASSWORD_UTF8';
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

# The server options Debian's own configuration gives mariadbd (utf8mb4 text), and small
# buffers with no flushing to disk, as the PostgreSQL server runs with fsync off.
MARIADB_OPTIONS=(--character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci
  --innodb-log-file-size=8M --innodb-buffer-pool-size=32M --innodb-flush-log-at-trx-commit=0
  --skip-log-bin --log-warnings=0)

# start_mariadb DIR: make the system tables and start a server in DIR; writes DIR/port.
# The system tables are made by the same bootstrap mariadb-install-db runs, without its help
# texts and sample schemas, which take most of its time and which nothing here reads.
start_mariadb() {
  local dir=$1 user port attempt i
  command -v mariadbd >/dev/null || [ -x /usr/sbin/mariadbd ] ||
    die "mariadbd not found (scripts/install-deps.sh installs mariadb-server)"
  stop_mariadb "$dir" 2>/dev/null || true
  rm -rf "$dir"
  mkdir -p "$dir/data" "$dir/tmp"
  user=$(server_user mysql)
  if [ -n "$user" ]; then
    chown -R "$user" "$dir"
  fi
  {
    echo "CREATE DATABASE IF NOT EXISTS mysql;"
    echo "USE mysql;"
    echo "SET @auth_root_socket=NULL;"
    cat /usr/share/mysql/mysql_system_tables.sql /usr/share/mysql/mysql_performance_tables.sql \
      /usr/share/mysql/mysql_system_tables_data.sql
  } | as_mariadb /usr/sbin/mariadbd --no-defaults --bootstrap --silent-startup \
    --datadir="$dir/data" --tmpdir="$dir/tmp" --enforce-storage-engine= \
    --max_allowed_packet=8M --net_buffer_length=16K "${MARIADB_OPTIONS[@]}" \
    >"$dir/install.log" 2>&1 || { cat "$dir/install.log" >&2; die "MariaDB bootstrap failed"; }
  for attempt in 1 2 3 4 5 6 7 8; do
    port=$((20000 + (RANDOM * 32768 + RANDOM) % 40000))
    port_in_use "$port" && continue
    as_mariadb /usr/sbin/mariadbd --no-defaults --datadir="$dir/data" --tmpdir="$dir/tmp" \
      --socket="$dir/sock" --port="$port" --bind-address=127.0.0.1 --skip-name-resolve \
      --pid-file="$dir/mariadbd.pid" --log-error="$dir/server.log" --max-connections=100 \
      --max-allowed-packet=64M "${MARIADB_OPTIONS[@]}" </dev/null >/dev/null 2>&1 &
    for i in $(seq 1 300); do
      if mariadb_admin "$dir" -e "SELECT 1" >/dev/null 2>&1; then
        echo "$port" >"$dir/port"
        return 0
      fi
      # The server gave up (the port was taken after all): try another.
      kill -0 $! 2>/dev/null || break
      sleep 0.1
    done
    stop_mariadb "$dir" 2>/dev/null || true
  done
  cat "$dir/server.log" >&2 || true
  die "could not start MariaDB in $dir"
}

mariadb_admin() {
  local dir=$1
  shift
  mariadb --no-defaults --protocol=socket -S "$dir/sock" -u root "$@"
}

# The login and the test database, as a user's administrator would make them.
prepare_mariadb() {
  local dir=$1
  mariadb_admin "$dir" <<SQL
CREATE USER '$MARIADB_USER'@'127.0.0.1' IDENTIFIED BY '$MARIADB_PASSWORD';
CREATE USER '$MARIADB_USER'@'localhost' IDENTIFIED BY '$MARIADB_PASSWORD';
GRANT ALL PRIVILEGES ON *.* TO '$MARIADB_USER'@'127.0.0.1' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO '$MARIADB_USER'@'localhost' WITH GRANT OPTION;
CREATE DATABASE $MARIADB_DATABASE;
SQL
}

stop_mariadb() {
  local dir=$1 pid i
  [ -f "$dir/mariadbd.pid" ] || return 0
  pid=$(cat "$dir/mariadbd.pid")
  kill "$pid" 2>/dev/null || return 0
  for i in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
}

write_odbc_config() {
  local dir=$1 setup=${2:-} port maria_port sqlite pg maria
  port=$(cat "$dir/pg/port")
  maria_port=$(cat "$dir/mariadb/port")
  sqlite=$(driver_path libsqlite3odbc.so)
  pg=$(driver_path psqlodbca.so)
  maria=$(driver_path libmaodbc.so)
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

[MariaDB Unicode]
Description=MariaDB Connector/ODBC
Driver=$maria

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

[selvane_mariadb]
Driver=MariaDB Unicode
Server=127.0.0.1
Port=$maria_port
Database=$MARIADB_DATABASE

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
SELVANE_MARIADB_HOST=127.0.0.1
SELVANE_MARIADB_PORT=$maria_port
SELVANE_MARIADB_DATABASE=$MARIADB_DATABASE
SELVANE_MARIADB_USER=$MARIADB_USER
SELVANE_MARIADB_PASSWORD=$MARIADB_PASSWORD
SELVANE_SQLITE_DATABASE=$dir/sqlite/selvane.db
ENV
}

cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || die "usage: $0 setup|cleanup|start-server|stop-server|start-mariadb|stop-mariadb DIR"
case "$cmd" in
  setup)
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    rm -f "$dir/fixture.env"
    # The two servers start side by side: most of their start is waiting on the disk.
    start_mariadb "$dir/mariadb" &
    maria_started=$!
    start_server "$dir/pg"
    prepare_server "$dir/pg"
    wait "$maria_started" || die "MariaDB did not start"
    prepare_mariadb "$dir/mariadb"
    rm -rf "$dir/sqlite"
    write_odbc_config "$dir" "${3:-}"
    echo "PostgreSQL on 127.0.0.1:$(cat "$dir/pg/port"), MariaDB on 127.0.0.1:$(cat "$dir/mariadb/port"), ODBC configuration in $dir/odbc"
    ;;
  cleanup)
    [ -d "$dir" ] || exit 0
    dir=$(cd "$dir" && pwd)
    stop_server "$dir/pg" fast
    stop_mariadb "$dir/mariadb"
    # Servers a test started and could not stop (it crashed) go too.
    for extra in "$dir"/scratch/*/; do
      [ -d "$extra" ] && stop_server "${extra%/}" immediate
    done
    rm -rf "$dir/pg" "$dir/mariadb" "$dir/scratch" "$dir/sqlite" "$dir/files" "$dir/fixture.env"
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
  start-mariadb)
    start_mariadb "$dir"
    prepare_mariadb "$dir"
    cat "$dir/port"
    ;;
  stop-mariadb)
    stop_mariadb "$dir"
    rm -rf "$dir"
    ;;
  *)
    die "unknown command $cmd"
    ;;
esac
