#!/usr/bin/env bash
# Sets up the sample databases in the user's own folder, to see the tool work without a server:
#
#   scripts/samples.sh [--build DIR] [--dir DIR] [--quiet]
#     --build DIR  the build folder holding tools/selvane-samples (default: build)
#     --dir DIR    where the samples go (default: $SELVANE_SAMPLES_DIR, else
#                  ${XDG_DATA_HOME:-~/.local/share}/selvane/samples)
#     --quiet      print only the folder
#
# In that folder: paradox/ (Paradox tables, alias SAMPLES), interbase/samples.fdb (a Firebird
# database opened embedded, alias SAMPLES_IB), sqlite/samples.db (empty, the data source
# SelvaneSamples of the driver "SQL Server", registered in odbc/ of the folder, never in /etc),
# aliases.conf, and selvane.env, which sets SELVANE_ALIASES, ODBCSYSINI, ODBCINI and
# FIREBIRD_LOCK for the window and selvane-transfer:  . "$dir/selvane.env"
#
# Running it again makes the samples anew (the SQLite database empty again). A folder that
# holds anything else is refused rather than overwritten.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
dir=${SELVANE_SAMPLES_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/selvane/samples}
quiet=0

die() {
  echo "samples: $*" >&2
  exit 1
}

while (($#)); do
  case "$1" in
    --build) build=${2:?--build needs a folder}; shift 2 ;;
    --dir) dir=${2:?--dir needs a folder}; shift 2 ;;
    --quiet) quiet=1; shift ;;
    -h | --help) sed -n '2,17p' "$0"; exit 0 ;;
    *) die "unknown option $1" ;;
  esac
done

tool="$build/tools/selvane-samples/selvane-samples"
[ -x "$tool" ] || die "$tool not found; build first (bash scripts/build.sh)"

marker=.selvane-samples
if [ -d "$dir" ] && [ -n "$(ls -A "$dir")" ] && [ ! -f "$dir/$marker" ]; then
  die "$dir holds files that are not samples of ours; choose another folder with --dir"
fi
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
touch "$dir/$marker"

driver_path() {
  local name=$1 path
  for path in /usr/lib/*/odbc/"$name" /usr/lib/odbc/"$name" /usr/lib64/"$name" /usr/lib/*/"$name"; do
    if [ -e "$path" ]; then
      echo "$path"
      return 0
    fi
  done
  die "ODBC driver $name not found (scripts/install-deps.sh installs libsqliteodbc)"
}

sqlite_driver=$(driver_path libsqlite3odbc.so)
# The project's own setup library adds and removes the driver's data sources ("Kreira DS",
# "Briše DS"); its setup window plugin sits beside it in the build.
setup_library="$build/src/odbcsetup/libselvane_odbcsetup.so"
[ -f "$setup_library" ] || die "$setup_library not found; build first (bash scripts/build.sh)"
setup_library=$(cd "$(dirname "$setup_library")" && pwd)/$(basename "$setup_library")
mkdir -p "$dir/odbc" "$dir/sqlite" "$dir/firebird-lock"
# The SQLite driver stands in for SQL Server under that driver name, as far as the tool knows.
cat >"$dir/odbc/odbcinst.ini" <<INI
[ODBC]
Trace=No

[SQL Server]
Description=SQLite3 ODBC driver standing in for SQL Server (Selvane samples)
Driver=$sqlite_driver
Setup=$setup_library
INI
cat >"$dir/odbc/odbc.ini" <<INI
[SelvaneSamples]
Description=Selvane samples: an SQLite database
Driver=SQL Server
Database=$dir/sqlite/samples.db
Timeout=20000
INI
# User data sources of the samples only: the user's own ~/.odbc.ini stays out of the demo.
: >"$dir/odbc/user-odbc.ini"

cat >"$dir/aliases.conf" <<CONF
# Selvane samples (scripts/samples.sh); made anew by each run.
[SAMPLES]
DRIVER=STANDARD
PATH=$dir/paradox
DEFAULT DRIVER=PARADOX

[SAMPLES_IB]
DRIVER=INTRBASE
SERVER NAME=$dir/interbase/samples.fdb
CONF

export SELVANE_ALIASES="$dir/aliases.conf"
export ODBCSYSINI="$dir/odbc"
export ODBCINI="$dir/odbc/user-odbc.ini"
export FIREBIRD_LOCK=${FIREBIRD_LOCK:-$dir/firebird-lock}
{
  echo "# Selvane samples: . this file to reach them (scripts/samples.sh writes it)"
  for name in SELVANE_ALIASES ODBCSYSINI ODBCINI FIREBIRD_LOCK; do
    printf 'export %s=%q\n' "$name" "${!name}"
  done
} >"$dir/selvane.env"

rm -f "$dir/sqlite/samples.db"
log="$dir/samples.log"
if ! "$tool" --paradox "$dir/paradox" --interbase "$dir/interbase/samples.fdb" \
  --check-data-source SelvaneSamples >"$log" 2>&1; then
  cat "$log" >&2
  die "making the samples failed"
fi

if ((quiet)); then
  echo "$dir"
else
  cat <<TEXT
Selvane samples in $dir
  alias SAMPLES      Paradox tables: Stranke, Artikli, Racuni, "Stare stranke" in $dir/paradox
  alias SAMPLES_IB   InterBase database (Firebird, embedded): $dir/interbase/samples.fdb
  SelvaneSamples     ODBC data source, driver "SQL Server" (SQLite): $dir/sqlite/samples.db
  aliases            $SELVANE_ALIASES
  ODBC configuration $ODBCSYSINI (private; /etc is not touched)
To use them in a shell:  . $dir/selvane.env
TEXT
fi
