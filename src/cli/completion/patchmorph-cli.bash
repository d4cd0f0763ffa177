# SPDX-License-Identifier: GPL-3.0-or-later
# Bash completion for patchmorph-cli: commands, options, models and the names options take.
# The names come from the program itself (`patchmorph-cli list ...`, `... COMMAND --help`), so
# they are always the ones it accepts.

# Adds to COMPREPLY each line of `patchmorph-cli list ARGS...` that starts with $1, quoted for
# the shell (names hold spaces).
_patchmorph_cli_list()
{
    local cur=$1 cli=$2 name
    shift 2
    while IFS= read -r name; do
        [[ -n $name && ${name,,} == "${cur,,}"* ]] && COMPREPLY+=("$(printf '%q' "$name")")
    done < <("$cli" list "$@" 2>/dev/null)
}

_patchmorph_cli()
{
    local cli=${COMP_WORDS[0]} cur=${COMP_WORDS[COMP_CWORD]} prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    # What is typed so far of a name, without the shell's quoting.
    cur=${cur//\\/}
    cur=${cur#[\"\']}
    COMPREPLY=()

    if ((COMP_CWORD == 1)); then
        COMPREPLY=($(compgen -W "info diff list convert edit translate undo history --help --version" -- "$cur"))
        return 0
    fi
    local command=${COMP_WORDS[1]} model=500 i
    for ((i = 2; i < COMP_CWORD - 1; i++)); do
        case ${COMP_WORDS[i]} in
        --model | --to) model=${COMP_WORDS[i + 1]} ;;
        esac
    done

    case $prev in
    --to | --from | --model)
        local m
        for m in $("$cli" list models 2>/dev/null); do
            [[ $command != translate && ($m == 300 || $m == 400) ]] && continue
            [[ ${m,,} == "${cur,,}"* ]] && COMPREPLY+=("$m")
        done
        return 0
        ;;
    --amp1 | --amp2) _patchmorph_cli_list "$cur" "$cli" amps; return 0 ;;
    --cab1 | --cab2) _patchmorph_cli_list "$cur" "$cli" cabs; return 0 ;;
    --mic1 | --mic2) _patchmorph_cli_list "$cur" "$cli" mics; return 0 ;;
    --input1 | --input2) _patchmorph_cli_list "$cur" "$cli" inputs "$model"; return 0 ;;
    --inz) _patchmorph_cli_list "$cur" "$cli" inz; return 0 ;;
    --kinds)
        COMPREPLY=($(compgen -W "preset bundle setlist presets bundles setlists" -- "$cur"))
        return 0
        ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$("$cli" "$command" --help 2>/dev/null | grep -o -- '--[a-z0-9][a-z0-9-]*' | sort -u)" \
            -- "$cur"))
        return 0
    fi
    case $command in
    list)
        if ((COMP_CWORD == 2)); then
            COMPREPLY=($(compgen -W "amps cabs mics inputs inz models effects" -- "$cur"))
        elif ((COMP_CWORD == 3)) && [[ $prev == inputs ]]; then
            local m
            for m in $("$cli" list models 2>/dev/null); do
                [[ $m != 300 && $m != 400 && ${m,,} == "${cur,,}"* ]] && COMPREPLY+=("$m")
            done
        elif ((COMP_CWORD == 3)) && [[ $prev == effects ]]; then
            COMPREPLY=($(compgen -W "300 400" -- "$cur"))
        fi
        ;;
    info) COMPREPLY=($(compgen -f -- "$cur")) ;;
    diff)
        # A directory for --run, files otherwise.
        local w
        for w in "${COMP_WORDS[@]}"; do
            [[ $w == --run ]] && { COMPREPLY=($(compgen -d -- "$cur")); return 0; }
        done
        COMPREPLY=($(compgen -f -- "$cur"))
        ;;
    convert | edit | translate) COMPREPLY=($(compgen -d -- "$cur")) ;;
    esac
    return 0
}

complete -o filenames -F _patchmorph_cli patchmorph-cli
