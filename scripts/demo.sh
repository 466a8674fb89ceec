#!/usr/bin/env bash
# Sets up the sample databases (scripts/samples.sh) and starts the window on them: the left
# side on the Paradox alias SAMPLES, the right side on the data source SelvaneSamples (SQLite
# under the "SQL Server" driver), left to right, so that "&Prenos" copies at once.
#
#   scripts/demo.sh [--build DIR] [--dir DIR]   options as scripts/samples.sh
#
# Without a display it runs the same copy through selvane-transfer instead and prints what
# arrived. Needs a built tree (bash scripts/build.sh). Nothing outside the samples folder is touched;
# the window finds the samples through the environment only (SELVANE_ALIASES, ODBCSYSINI,
# ODBCINI), for this run.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
dir=${SELVANE_SAMPLES_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/selvane/samples}
while (($#)); do
  case "$1" in
    --build) build=${2:?--build needs a folder}; shift 2 ;;
    --dir) dir=${2:?--dir needs a folder}; shift 2 ;;
    -h | --help) sed -n '2,10p' "$0"; exit 0 ;;
    *) echo "demo: unknown option $1" >&2; exit 2 ;;
  esac
done

window="$build/src/app/selvane"
[ -x "$window" ] || { echo "demo: $window not found; build first (bash scripts/build.sh)" >&2; exit 1; }

bash scripts/samples.sh --build "$build" --dir "$dir"
dir=$(cd "$dir" && pwd)
# shellcheck source=/dev/null
. "$dir/selvane.env"

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  # A machine without a display (a server, a container, CI) still sees the job done.
  echo
  echo "No display (DISPLAY or WAYLAND_DISPLAY) to show the window on;"
  echo "copying the Paradox samples into the data source SelvaneSamples from the command line:"
  exec "$build/tools/selvane-transfer/selvane-transfer" --from paradox:SAMPLES \
    --to sqlserver:SelvaneSamples --drop --error-log "$dir/selvane-transfer-errors.log"
fi
cat <<TEXT

Starting the window: left (IZ) Paradox alias SAMPLES, right (V) SQL Server data source
SelvaneSamples, direction --->. Press "&Prenos" to copy the ticked tables; the page "Napake"
lists anything that could not be copied. The same copy without a window:
  . $dir/selvane.env
  $build/tools/selvane-transfer/selvane-transfer --from paradox:SAMPLES --to sqlserver:SelvaneSamples
TEXT
exec "$window" --left-alias SAMPLES --right-data-source SelvaneSamples
