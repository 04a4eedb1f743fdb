# bash completion for zuvekctl: command words from the program itself, then its options.
_zuvekctl()
{
    local cur words_typed commands
    cur=${COMP_WORDS[COMP_CWORD]}
    case "${COMP_WORDS[COMP_CWORD-1]}" in
        --data-dir) COMPREPLY=($(compgen -d -- "$cur")); return ;;
        --config|--password-file|--new-password-file|--out) COMPREPLY=($(compgen -f -- "$cur")); return ;;
        --backend) COMPREPLY=($(compgen -W "local firebase" -- "$cur")); return ;;
    esac
    # The words typed so far, without options and their values.
    words_typed=()
    local i w
    for ((i = 1; i < COMP_CWORD; i++)); do
        w=${COMP_WORDS[i]}
        case "$w" in
            --data-dir|--backend|--config) ((i++)) ;;
            -*) ;;
            *) words_typed+=("$w") ;;
        esac
    done
    commands=$("${COMP_WORDS[0]}" --list-commands 2>/dev/null) || return
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--help --version --data-dir --backend --config" -- "$cur"))
        return
    fi
    # The next word of every command that begins with the words typed.
    local n=${#words_typed[@]} prefix="${words_typed[*]}" next=()
    while read -r line; do
        read -ra parts <<< "$line"
        [[ ${#parts[@]} -gt $n ]] || continue
        [[ $n -eq 0 || "${parts[*]:0:n}" == "$prefix" ]] && next+=("${parts[n]}")
    done <<< "$commands"
    COMPREPLY=($(compgen -W "${next[*]}" -- "$cur"))
}
complete -F _zuvekctl zuvekctl
