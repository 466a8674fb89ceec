#!/usr/bin/env bash
# Pictures of the window for review, taken by tools/window-shot under a virtual X server: the
# window as it starts (also at a scale factor of 2), and on the sample databases before, during
# and after a copy, after a second copy without "Drop obstoječih tabel" and after an aborted
# one. The pictures stay in OUTDIR (start/, start-scale2/ and samples-run/). Fails when a page
# cuts a caption, when the window does not fit its screen, when a run leaves a control enabled
# that it must lock, when "Kreira DS" or "Briše DS" of the samples does not work, or when a box
# does not tell what happened.
#
#   window-shot-test.sh WINDOW_SHOT BUILD_DIR OUTDIR
set -euo pipefail
shot=$1
build=$2
out=$3
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

rm -rf "$out"
mkdir -p "$out/tmp"
bash "$source_dir/scripts/samples.sh" --build "$build" --dir "$out/samples" --quiet >/dev/null
# shellcheck source=/dev/null
. "$out/samples/selvane.env"
# This run's status table, apart from those of tests running beside it.
export TMPDIR="$out/tmp"

shoot() {
  xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb "$shot" "$@"
}

status=0
shoot "$out/start" >"$out/start.txt" 2>&1 || status=1
# At twice the size the window still fits the screen (640 by 512 of its points).
QT_SCALE_FACTOR=2 shoot "$out/start-scale2" >"$out/start-scale2.txt" 2>&1 || status=1
shoot "$out/samples-run" --samples >"$out/samples-run.txt" 2>&1 || status=1
cat "$out/start.txt" "$out/start-scale2.txt" "$out/samples-run.txt"

expect() {
  if ! grep -qF -- "$1" "$out/samples-run.txt"; then
    echo "window-shot-test: expected the line: $1" >&2
    status=1
  fi
}
# The first copy brings everything and its read-back finds every table alike; the second finds every table there and says so; the
# aborted one says it was stopped.
expect "box: Prenos končan! /  / Preverjanje: ujemajočih se tabel 4, različnih 0."
expect "box: Prenos končan, vendar ni prišlo vse. /  / Prepisanih tabel: 0 od 4, zapisov: 0."
expect "box: Prenos prekinjen"
expect "during-tsNastavitve.png"
expect "during-tsTabele.png"
expect "kreira-ds-setup.png"
expect "box: Ali res želiš brisati DS: 'MSZelmora'?"
exit $status
