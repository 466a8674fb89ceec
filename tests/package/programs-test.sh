#!/usr/bin/env bash
# Each program's --version, --help and manual page, as a user meets them:
#   programs-test.sh VERSION MAN_DIR NAME=PROGRAM...
# - --version prints "NAME VERSION" (with the checkout's description after it when built from
#   git), the same text for every program;
# - --help prints the options and ends at once, on a machine without a display too;
# - the manual page renders without a warning, and the options its OPTIONS section describes
#   are exactly the long options --help lists.
set -uo pipefail
version=$1 man_dir=$2
shift 2

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Long options in a text: --name, as written in --help or in roff (\-\-name).
long_options() { sed 's/\\-/-/g' | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u; }

# The OPTIONS section of a manual page, up to the next section.
options_section() { awk '/^\.SH /{inside = ($2 == "OPTIONS"); next} inside' "$1"; }

first_version=""
for entry in "$@"; do
  name=${entry%%=*} program=${entry#*=}
  run=("$program")
  [[ $program == *.sh ]] && run=(bash "$program")

  # No display, no platform: the window must not try to open.
  if ! text=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "${run[@]}" --version 2>&1); then
    fail "$name --version: exit status $? ($text)"
  elif ! [[ $text =~ ^$name\ ${version//./\\.}(\ \(git\ [^\)]+\))?$ ]]; then
    fail "$name --version printed \"$text\", expected \"$name $version\" (and the git description)"
  else
    [ -z "$first_version" ] && first_version=${text#"$name "}
    [ "${text#"$name "}" = "$first_version" ] || fail "$name --version \"$text\" is not \"$first_version\""
  fi

  if ! help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "${run[@]}" --help 2>&1); then
    fail "$name --help: exit status $? ($help)"
    continue
  fi
  [[ $help == usage:* ]] || fail "$name --help does not start with its usage: ${help:0:80}"

  page=$man_dir/$name.1
  if [ ! -f "$page" ]; then
    fail "$name has no manual page $page"
    continue
  fi
  # The compressed page is the one installed.
  if ! warnings=$(MANWIDTH=80 man --warnings -l "$page.gz" 2>&1 >/dev/null) || [ -n "$warnings" ]; then
    fail "$name.1.gz does not render cleanly: $warnings"
  fi
  for section in SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT FILES EXAMPLES; do
    grep -q "^\.SH \"\?$section\"\?$" "$page" || fail "$name.1 has no section $section"
  done

  in_help=$(long_options <<<"$help")
  in_page=$(options_section "$page" | long_options)
  missing=$(comm -23 <(echo "$in_help") <(echo "$in_page"))
  extra=$(comm -13 <(echo "$in_help") <(echo "$in_page"))
  [ -z "$missing" ] || fail "$name.1 does not describe, of the options --help lists:" $missing
  [ -z "$extra" ] || fail "$name.1 describes options --help does not list:" $extra
  echo "$name: $(wc -w <<<"$in_help") options, --version \"$text\""
done

((failures == 0)) || { echo "$failures failures"; exit 1; }
echo "every program's --version, --help and manual page agree"
