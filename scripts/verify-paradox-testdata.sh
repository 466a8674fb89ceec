#!/usr/bin/env bash
# Copies every table of the shared Paradox test data into SQLite with --verify, one SQLite
# database per folder, and prints each folder's summary and a total line:
#   scripts/verify-paradox-testdata.sh [WORK]      (WORK: a scratch folder, default /tmp/...)
# The test data is read from copies (older programs left lock files beside the originals); the
# ODBC configuration is a private one in WORK that registers SQLite's driver under the name
# "SQL Server", so the machine's own configuration is never read or changed.
# Exit status: 0 when every table that arrived read back equal to its source and every table or
# record that did not arrive has its error-log line naming the table (nothing is silent), 1
# otherwise; 77 when the test data is not there.
set -u
cd "$(dirname "$0")/.."
root=${SELVANE_PARADOX_TESTDATA:-$PWD/../shared/testdata/paradox}
work=${1:-/tmp/selvane-verify-testdata}
bin=${BIN:-$PWD/build/tools/selvane-transfer/selvane-transfer}
if [ ! -d "$root" ]; then
  echo "no Paradox test data at $root; skipped"
  exit 77
fi
driver=$(ls /usr/lib/*/odbc/libsqlite3odbc.so 2>/dev/null | head -1)
[ -n "$driver" ] || { echo "SQLite's ODBC driver is not installed" >&2; exit 2; }
rm -rf "$work"
mkdir -p "$work/odbc" "$work/sqlite" "$work/data" "$work/logs"
printf '[ODBC]\nTrace=No\n\n[SQL Server]\nDescription=SQLite standing in for SQL Server\nDriver=%s\n' \
  "$driver" >"$work/odbc/odbcinst.ini"
: >"$work/odbc/odbc.ini"
: >"$work/odbc/user-odbc.ini"
: >"$work/aliases.conf"
for dir in $(cd "$root" && find . -type f -iname '*.db' -printf '%h\n' | sort -u); do
  name=$(echo "$dir" | sed 's|^\./||; s|[^A-Za-z0-9]|_|g')
  mkdir -p "$work/data/$name"
  find "$root/$dir" -maxdepth 1 -type f ! -name '*.lock' -exec cp {} "$work/data/$name/" \;
  chmod -R u+w "$work/data/$name"
  printf '[%s]\nDRIVER=STANDARD\nPATH=%s\nDEFAULT DRIVER=PARADOX\n\n' "$name" "$work/data/$name" \
    >>"$work/aliases.conf"
  printf '[%s]\nDriver=SQL Server\nDatabase=%s\n\n' "$name" "$work/sqlite/$name.db" \
    >>"$work/odbc/odbc.ini"
done
export SELVANE_ALIASES=$work/aliases.conf ODBCSYSINI=$work/odbc ODBCINI=$work/odbc/user-odbc.ini
status=0
short=0
verified=0
compared=0
for name in $(grep '^\[' "$work/aliases.conf" | tr -d '[]'); do
  echo "== $name"
  "$bin" --from "paradox:$name" --to "sqlserver:$name" --verify --progress none \
    --error-log "$work/logs/$name.log" | tee "$work/logs/$name.out"
  code=${PIPESTATUS[0]}
  echo "exit $code"
  log=$work/logs/$name.log
  [ -f "$log" ] && sed 's/^/  log: /' "$log"
  line=$(grep '^Verified: ' "$work/logs/$name.out" || true)
  if [ -z "$line" ]; then
    echo "FAULT: $name: no verify summary"
    status=1
    continue
  fi
  set -- $line
  verified=$((verified + $2))
  compared=$((compared + $4))
  if [ "$2" != "$4" ]; then
    echo "FAULT: $name: $2 of $4 tables verified"
    status=1
  fi
  # A table that is short must be named by an error line; a failed run must say why.
  for table in $(awk '/^Table /{on=1; next} on && NF==0 {on=0} on && $NF=="short" {print $1}'     "$work/logs/$name.out"); do
    short=$((short + 1))
    if ! grep -qF " <-Tabela-> $table <-Napaka-> " "$log" 2>/dev/null; then
      echo "FAULT: $name: table $table is short without an error-log line"
      status=1
    fi
  done
  if [ "$code" -ne 0 ] && ! grep -q ' <-Napaka-> ' "$log" 2>/dev/null; then
    echo "FAULT: $name: exit $code without an error-log line"
    status=1
  fi
done
echo "== total: $verified of $compared tables verified; $short tables short, each with its line;" \
  "error logs in $work/logs"
exit $status
