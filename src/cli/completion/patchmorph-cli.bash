# SPDX-License-Identifier: GPL-3.0-or-later
# Bash completion for patchmorph-cli: commands, options, models and the names options take.
# The names come from the program itself (`patchmorph-cli list ...`, `... COMMAND --help`), so
# they are always the ones it accepts.

# Adds to COMPREPLY each line of standard input that starts with $1 (without regard to case),
# with $2 before it, quoted for the shell (names hold spaces, apostrophes and slashes).
_patchmorph_cli_names()
{
    local cur=$1 before=$2 name
    while IFS= read -r name; do
        [[ -n $name && ${name,,} == "${cur,,}"* ]] && COMPREPLY+=("$(printf '%q' "$before$name")")
    done
}

# The lines of `patchmorph-cli list ARGS...` that start with $1.
_patchmorph_cli_list()
{
    local cur=$1 cli=$2
    shift 2
    _patchmorph_cli_names "$cur" "" < <("$cli" list "$@" 2>/dev/null)
}

# After --replace: EFFECT= for each effect the unit lacks, then EFFECT=PICK for each of its
# effects. $1 is what is typed, $2 the program, $3 the --to model.
_patchmorph_cli_replace()
{
    local cur=$1 cli=$2 to=$3
    [[ $to == 300 || $to == 400 ]] || return 0
    if [[ $cur == *=* ]]; then
        _patchmorph_cli_names "${cur#*=}" "${cur%%=*}=" < <("$cli" list effects "$to" 2>/dev/null)
    else
        _patchmorph_cli_names "$cur" "" < <("$cli" list replace "$to" 2>/dev/null | sed 's/$/=/')
        compopt -o nospace 2>/dev/null
    fi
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
        local commands
        commands=$("$cli" --help 2>/dev/null | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z-]*\).*/\1/p')
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return 0
    fi
    local command=${COMP_WORDS[1]} model=500 i
    for ((i = 2; i < COMP_CWORD - 1; i++)); do
        case ${COMP_WORDS[i]} in
        --model | --to) model=${COMP_WORDS[i + 1]} ;;
        esac
    done

    # Where the shell splits words at '=' (COMP_WORDBREAKS), PICK comes after a word "=" of its own.
    if ((COMP_CWORD >= 3)) && [[ $prev == = && ${COMP_WORDS[COMP_CWORD - 3]} == --replace ]]; then
        [[ $model == 300 || $model == 400 ]] &&
            _patchmorph_cli_names "$cur" "" < <("$cli" list effects "$model" 2>/dev/null)
        return 0
    fi
    if ((COMP_CWORD >= 2)) && [[ $cur == = && ${COMP_WORDS[COMP_CWORD - 2]} == --replace ]]; then
        [[ $model == 300 || $model == 400 ]] &&
            _patchmorph_cli_names "" "" < <("$cli" list effects "$model" 2>/dev/null)
        return 0
    fi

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
    # Input 2's list is "Same" and then input 1's.
    --input1) _patchmorph_cli_names "$cur" "" < <("$cli" list inputs "$model" 2>/dev/null | tail -n +2); return 0 ;;
    --input2) _patchmorph_cli_list "$cur" "$cli" inputs "$model"; return 0 ;;
    --replace) _patchmorph_cli_replace "$cur" "$cli" "$model"; return 0 ;;
    --inz) _patchmorph_cli_list "$cur" "$cli" inz; return 0 ;;
    --kinds)
        COMPREPLY=($(compgen -W "preset bundle setlist presets bundles setlists" -- "$cur"))
        return 0
        ;;
    --template | --order | --output | -o) COMPREPLY=($(compgen -f -- "$cur")); return 0 ;;
    --into)
        # extract writes into a directory; put replaces slots of a file.
        if [[ $command == extract ]]; then COMPREPLY=($(compgen -d -- "$cur")); else COMPREPLY=($(compgen -f -- "$cur")); fi
        return 0
        ;;
    --slot | --slots) return 0 ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$("$cli" "$command" --help 2>/dev/null | grep -o -- '--[a-z0-9][a-z0-9-]*' | sort -u)" \
            -- "$cur"))
        return 0
    fi
    case $command in
    list)
        if ((COMP_CWORD == 2)); then
            COMPREPLY=($(compgen -W "amps cabs mics inputs inz models effects replace" -- "$cur"))
        elif ((COMP_CWORD == 3)) && [[ $prev == inputs ]]; then
            local m
            for m in $("$cli" list models 2>/dev/null); do
                [[ $m != 300 && $m != 400 && ${m,,} == "${cur,,}"* ]] && COMPREPLY+=("$m")
            done
        elif ((COMP_CWORD == 3)) && [[ $prev == effects || $prev == replace ]]; then
            COMPREPLY=($(compgen -W "300 400" -- "$cur"))
        fi
        ;;
    info | extract | put | assemble) COMPREPLY=($(compgen -f -- "$cur")) ;;
    diff)
        # A directory for --run, files otherwise.
        local w
        for w in "${COMP_WORDS[@]}"; do
            [[ $w == --run ]] && { COMPREPLY=($(compgen -d -- "$cur")); return 0; }
        done
        COMPREPLY=($(compgen -f -- "$cur"))
        ;;
    ls | convert | edit | translate | undo | history) COMPREPLY=($(compgen -d -- "$cur")) ;;
    esac
    return 0
}

complete -o filenames -F _patchmorph_cli patchmorph-cli
