#!/usr/bin/env bash
# bash completion of selvane-transfer, as bash calls it for a command line typed so far:
#   completion-test.sh COMPLETION_FILE SELVANE_TRANSFER WORK_DIR
# The options come from the program's --help, an end's kind is offered before its name, the
# aliases of the alias file by their driver, the data sources of the ODBC configuration
# (system and user), and an option's values.
set -uo pipefail
completion=$1 program=$2 work=$3
helpers=/usr/share/bash-completion/bash_completion
[ -r "$helpers" ] || { echo "SKIP: bash-completion is not installed (scripts/install-deps.sh)"; exit 77; }
command -v odbcinst >/dev/null || { echo "SKIP: odbcinst is not installed"; exit 77; }

rm -rf "$work"
mkdir -p "$work/odbc"
cat >"$work/aliases.conf" <<'CONF'
# aliases of the test
[Podatki]
DRIVER=STANDARD
PATH=/srv/podatki
DEFAULT DRIVER=PARADOX

; an alias whose name has a blank
[Stare podatki]
DRIVER=STANDARD
PATH=/srv/stare
DEFAULT DRIVER=PARADOX

[Firma]
DRIVER=INTRBASE
SERVER NAME=/srv/firma.fdb
CONF
printf '[SQL Server]\nDriver=/nonexistent/libdriver.so\n' >"$work/odbc/odbcinst.ini"
printf '[Skladisce]\nDriver=SQL Server\n' >"$work/odbc/odbc.ini"
printf '[Moj vir]\nDriver=SQL Server\n' >"$work/user-odbc.ini"
export SELVANE_ALIASES=$work/aliases.conf ODBCSYSINI=$work/odbc ODBCINI=$work/user-odbc.ini
export PATH="$(dirname "$program"):$PATH"

# shellcheck source=/dev/null
. "$helpers"
# shellcheck source=/dev/null
. "$completion"

# Sets COMP_WORDS, COMP_CWORD, COMP_LINE and COMP_POINT as bash does for a line typed so far
# (":" is a word of its own, as COMP_WORDBREAKS has it), runs the completion and prints what
# it offers, one a line, sorted.
offered() {
  local line=$1 word
  COMP_LINE=$line COMP_POINT=${#line} COMP_WORDS=()
  set -f
  for word in $line; do
    while [[ $word == *:* ]]; do
      [ -n "${word%%:*}" ] && COMP_WORDS+=("${word%%:*}")
      COMP_WORDS+=(":")
      word=${word#*:}
    done
    [ -n "$word" ] && COMP_WORDS+=("$word")
  done
  set +f
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _selvane_transfer selvane-transfer "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort
}

failures=0
# line typed so far | what must be offered, exactly, separated by "|"
cases=(
  "selvane-transfer --ver|--verify|--verify-only|--version"
  "selvane-transfer --from pa|paradox:"
  "selvane-transfer --to |interbase:|paradox:|sqlserver:"
  "selvane-transfer --from paradox:|Podatki|Stare\\ podatki"
  "selvane-transfer --from PARADOX:St|Stare\\ podatki"
  "selvane-transfer --drop --to interbase:|Firma"
  "selvane-transfer --to sqlserver:|Moj\\ vir|Skladisce"
  "selvane-transfer --to sqlserver:S|Skladisce"
  "selvane-transfer --progress |auto|lines|none"
)
for case in "${cases[@]}"; do
  line=${case%%|*}
  expected=$(tr '|' '\n' <<<"${case#*|}" | sort)
  got=$(offered "$line")
  if [ "$got" != "$expected" ]; then
    echo "FAIL: \"$line\" offered [$(paste -sd' ' <<<"$got")], expected [$(paste -sd' ' <<<"$expected")]"
    failures=$((failures + 1))
  fi
done

# Every option --help lists is offered after "--", and nothing else.
help_options=$("$program" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u)
got=$(offered "selvane-transfer --")
[ "$got" = "$help_options" ] || { echo "FAIL: \"--\" offered [$(paste -sd' ' <<<"$got")]"; failures=$((failures + 1)); }
for must in --from --to --verify --jobs --version; do
  grep -qx -- "$must" <<<"$got" || { echo "FAIL: \"--\" does not offer $must"; failures=$((failures + 1)); }
done

((failures == 0)) || exit 1
echo "selvane-transfer completion offers options, kinds, aliases, data sources and values"
