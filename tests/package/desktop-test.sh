#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo validate, and they agree with each other and
# with the icon the package installs:
#   desktop-test.sh PACKAGING_DIR METAINFO
set -uo pipefail
packaging=$1 metainfo=$2
for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/install-deps.sh)"; exit 77; }
done

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

desktop=$packaging/selvane.desktop
out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ] || fail "desktop-file-validate: $out"
# Pedantic remarks are shown, not failed; an error, a warning or a remark fails.
if ! out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) ||
  grep -qE '^[EWI]: ' <<<"$out"; then
  fail "appstreamcli validate: $out"
fi

# The metainfo launches this desktop entry, which starts the installed window with the icon.
grep -q '<launchable type="desktop-id">selvane.desktop</launchable>' "$metainfo" ||
  fail "the metainfo does not launch selvane.desktop"
grep -qx 'Exec=selvane' "$desktop" || fail "the desktop entry does not start selvane"
grep -qx 'Icon=selvane' "$desktop" || fail "the desktop entry's icon is not selvane"
size=$(file -b "$packaging/icons/selvane-128.png")
[[ $size == *"PNG image data, 128 x 128"* ]] || fail "the 128x128 icon is $size"
grep -q '<svg ' "$packaging/icons/selvane.svg" || fail "the scalable icon is not SVG"

((failures == 0)) || exit 1
echo "desktop entry and metainfo validate"
