#!/usr/bin/env bash
# Sets up the sample databases in the user's own folder, to see the tool work without a server:
#
#   scripts/samples.sh [--dir DIR] [--quiet] [--build DIR]   (installed as selvane-samples)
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

# The installed copy finds the installed programs here, relative to itself (the install step
# fills these in); run from the source tree, the script takes them from a build folder.
installed_tool=
installed_setup_library=

here=$(cd "$(dirname "$0")" && pwd)
build=""
dir=${SELVANE_SAMPLES_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/selvane/samples}
quiet=0
show_version=0

die() {
  echo "samples: $*" >&2
  exit 1
}

usage() {
  cat <<TEXT
usage: $(basename "$0") [--dir DIR] [--quiet] [--build DIR]
Makes the sample databases: Paradox tables (alias SAMPLES), an InterBase database (alias
SAMPLES_IB) and an empty SQLite database registered as the ODBC data source SelvaneSamples
of the driver "SQL Server" in a private ODBC configuration, all in one folder, and
selvane.env there, which a shell sources to reach them. Running it again makes them anew.

  --dir DIR    where the samples go (default: \$SELVANE_SAMPLES_DIR, else
               \${XDG_DATA_HOME:-~/.local/share}/selvane/samples); a folder that holds
               anything but samples is refused
  --quiet      print only the folder
  --build DIR  take the programs from the build folder DIR (default: the installed ones, or
               build/ of the source tree the script is run from)
  -h, --help   this text
  --version    the program's version

Exit status: 0 when the samples were made, 1 when not, 2 for a bad command line.
TEXT
}

while (($#)); do
  case "$1" in
    --build) build=${2:?--build needs a folder}; shift 2 ;;
    --dir) dir=${2:?--dir needs a folder}; shift 2 ;;
    --quiet) quiet=1; shift ;;
    --version) show_version=1; shift ;;
    -h | --help) usage; exit 0 ;;
    *) echo "samples: unknown option $1" >&2; usage >&2; exit 2 ;;
  esac
done

if [ -n "$build" ]; then
  tool="$build/tools/selvane-samples/selvane-samples"
  setup_library="$build/src/odbcsetup/libselvane_odbcsetup.so"
elif [ -n "$installed_tool" ]; then
  tool="$here/$installed_tool"
  setup_library="$here/$installed_setup_library"
else
  tool="$here/../build/tools/selvane-samples/selvane-samples"
  setup_library="$here/../build/src/odbcsetup/libselvane_odbcsetup.so"
fi
[ -x "$tool" ] || die "$tool not found; build first (bash scripts/build.sh)"
if ((show_version)); then
  exec "$tool" --version
fi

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
# "Briše DS"); its setup window plugin sits beside it.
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
