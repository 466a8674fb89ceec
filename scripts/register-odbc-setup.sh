#!/usr/bin/env bash
# Registers the project's ODBC setup library as the Setup library of an ODBC driver, so that
# the installer (SQLConfigDataSource) can add and remove that driver's data sources: the
# "Kreira DS" and "Briše DS" buttons of the window need it for the "SQL Server" driver.
#
#   scripts/register-odbc-setup.sh [options]
#     --driver NAME     driver section to register for (default: "SQL Server")
#     --library PATH    the setup library (default: build/src/odbcsetup/libselvane_odbcsetup.so);
#                       its setup window plugin libselvane_odbcsetup_qt.so must sit beside it
#     --install DIR     copy the library and its plugin into DIR first and register the copy
#     --file PATH       the odbcinst.ini to change (default: the one `odbcinst -j` names)
#     --remove          take the Setup line out of the driver's section again
#
# The driver must already be registered in the file. Writing the system file needs root; the
# script asks sudo for the steps that write when it does not run as root.
set -euo pipefail
cd "$(dirname "$0")/.."

driver="SQL Server"
library="$PWD/build/src/odbcsetup/libselvane_odbcsetup.so"
install_dir=""
file=""
remove=0

die() {
  echo "register-odbc-setup: $*" >&2
  exit 1
}

while (($#)); do
  case "$1" in
    --driver) driver=${2:?--driver needs a name}; shift 2 ;;
    --library) library=${2:?--library needs a path}; shift 2 ;;
    --install) install_dir=${2:?--install needs a folder}; shift 2 ;;
    --file) file=${2:?--file needs a path}; shift 2 ;;
    --remove) remove=1; shift ;;
    -h | --help) sed -n '2,16p' "$0"; exit 0 ;;
    *) die "unknown option $1" ;;
  esac
done

# Runs a command that writes, through sudo unless the target is writable as it is.
as_writer() {
  local target=$1
  shift
  if [ -w "$target" ] || [ "$(id -u)" -eq 0 ]; then
    "$@"
  else
    sudo "$@"
  fi
}

if [ -z "$file" ]; then
  command -v odbcinst >/dev/null || die "odbcinst not found (scripts/install-deps.sh installs it)"
  file=$(odbcinst -j | sed -n 's/^DRIVERS[. ]*: *//p')
  [ -n "$file" ] || die "odbcinst -j names no driver file"
fi
[ -f "$file" ] || die "$file does not exist"
grep -qF "[$driver]" "$file" || die "driver [$driver] is not registered in $file"

if ((remove == 0)); then
  [ -f "$library" ] || die "$library not found; build first (cmake --build build)"
  plugin="$(dirname "$library")/libselvane_odbcsetup_qt.so"
  if [ -n "$install_dir" ]; then
    as_writer "$(dirname "$install_dir")" mkdir -p "$install_dir"
    as_writer "$install_dir" install -m 0644 "$library" "$install_dir/"
    [ -f "$plugin" ] && as_writer "$install_dir" install -m 0644 "$plugin" "$install_dir/"
    library="$install_dir/$(basename "$library")"
  elif [ ! -f "$plugin" ]; then
    echo "register-odbc-setup: no setup window plugin beside $library; data sources are" \
      "written without a window" >&2
  fi
  library=$(cd "$(dirname "$library")" && pwd)/$(basename "$library")
fi

# The driver's section with its Setup line replaced (or removed); every other line unchanged.
changed=$(mktemp)
trap 'rm -f "$changed"' EXIT
awk -v section="[$driver]" -v setup="$library" -v remove="$remove" '
  # Blank lines at the end of a section are held back so that Setup= lands before them.
  function flush() { for (; blanks > 0; blanks--) print "" }
  function finish() {
    if (inside && !remove) print "Setup=" setup
    flush()
  }
  /^[ \t]*\[/ {
    finish()
    inside = ($0 == section)
    print
    next
  }
  inside && /^[ \t]*Setup[ \t]*=/ { next }
  inside && /^[ \t]*$/ { blanks++; next }
  { flush(); print }
  END { finish() }
' "$file" >"$changed"

as_writer "$file" cp "$changed" "$file"
if ((remove)); then
  echo "Removed the Setup library of [$driver] in $file"
else
  echo "Registered $library as the Setup library of [$driver] in $file"
fi
