# bash completion for selvane-transfer: its options (as its --help lists them), the kinds of
# an end, the aliases of the alias file for paradox: and interbase:, the ODBC data sources
# (odbcinst) for sqlserver:, and the values some options take.

# The aliases of the first alias file that exists, the one the program reads, whose driver
# is $1 (STANDARD: Paradox directories, INTRBASE: InterBase databases).
_selvane_transfer_aliases() {
  local driver=$1 file
  for file in "${SELVANE_ALIASES:-}" "${XDG_CONFIG_HOME:-$HOME/.config}/selvane/aliases.conf" \
    /etc/selvane/aliases.conf; do
    [[ -n $file && -r $file ]] || continue
    awk -v want="$driver" '
      /^[ \t]*[#;]/ { next }
      /^[ \t]*\[.*\][ \t]*$/ {
        if (name != "" && drv == want) print name
        name = $0; sub(/^[ \t]*\[/, "", name); sub(/\][ \t]*$/, "", name); drv = ""; next
      }
      /^[ \t]*DRIVER[ \t]*=/ { drv = $0; sub(/^[^=]*=[ \t]*/, "", drv); sub(/[ \t\r]*$/, "", drv) }
      END { if (name != "" && drv == want) print name }
    ' "$file"
    return
  done
}

# The data sources unixODBC knows (system and user, as ODBCSYSINI and ODBCINI say).
_selvane_transfer_data_sources() {
  command -v odbcinst >/dev/null 2>&1 || return
  odbcinst -q -s 2>/dev/null | sed -n 's/^\[\(.*\)\]$/\1/p'
}

_selvane_transfer() {
  local cur prev words cword
  _init_completion -n := || return

  case $prev in
    --from | --to)
      local kind=${cur%%:*}
      if [[ $cur == *:* ]]; then
        local names
        case ${kind,,} in
          paradox) names=$(_selvane_transfer_aliases STANDARD) ;;
          interbase) names=$(_selvane_transfer_aliases INTRBASE) ;;
          sqlserver) names=$(_selvane_transfer_data_sources) ;;
        esac
        local IFS=$'\n'
        COMPREPLY=($(compgen -P "$kind:" -W "$names" -- "${cur#*:}"))
        # Names may hold blanks; each stays one word.
        local i
        for i in "${!COMPREPLY[@]}"; do COMPREPLY[i]=$(printf '%q' "${COMPREPLY[i]}"); done
        __ltrim_colon_completions "$cur"
      else
        COMPREPLY=($(compgen -W "paradox: interbase: sqlserver:" -- "$cur"))
        compopt -o nospace 2>/dev/null
      fi
      return
      ;;
    --progress)
      COMPREPLY=($(compgen -W "auto lines none" -- "$cur"))
      return
      ;;
    --error-log | --companies | --from-password-file | --to-password-file)
      _filedir
      return
      ;;
    --data-path)
      _filedir -d
      return
      ;;
    --table | --blob-limit | --server | --shard | --jobs | --from-password-env | \
      --to-password-env | --from-user | --to-user)
      return
      ;;
  esac
  # The second company table after --companies SRC.db.
  if ((cword >= 3)) && [[ ${words[cword - 2]} == --companies ]]; then
    _filedir
    return
  fi

  if [[ $cur == -* ]]; then
    local options
    options=$("${words[0]}" --help 2>/dev/null | grep -oE -- '--[a-z][a-z-]*' | sort -u)
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  fi
} && complete -F _selvane_transfer selvane-transfer
