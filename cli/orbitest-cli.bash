# bash completion for orbitest-cli: commands, options and their values. The commands and options
# are read from the program's own --help, so they always match the program that is run; drive
# letters come from --drives, with the --map options already typed.

_orbitest_cli_program()
{
    local program=${COMP_WORDS[0]}
    program=${program/#\~/$HOME}
    if [[ $program != */* ]] || [[ ! -x $program ]]; then
        program=orbitest-cli
    fi
    printf '%s' "$program"
}

# Prints "COMMAND name" and "OPTION name [value-name]" lines from the help text.
_orbitest_cli_words()
{
    local line section= name rest
    while IFS= read -r line; do
        case $line in
        Commands:*) section=commands; continue ;;
        Options:*) section=options; continue ;;
        "") section= ; continue ;;
        esac
        if [[ $section == commands && $line =~ ^\ \ ([a-z][a-z-]*)(\ |$) ]]; then
            printf 'COMMAND %s\n' "${BASH_REMATCH[1]}"
        elif [[ $section == options && $line =~ ^\ \ (-.*)$ ]]; then
            # The option column ends at the first two blanks: "--drive L      drive to scan".
            rest=${BASH_REMATCH[1]%%  *}
            while [[ $rest =~ ^(-[-a-zA-Z]*)(\ ([^-| ][^ ]*))?(\ \|\ |,\ )?(.*)$ ]]; do
                printf 'OPTION %s %s\n' "${BASH_REMATCH[1]}" "${BASH_REMATCH[3]}"
                rest=${BASH_REMATCH[5]}
                [[ -n $rest ]] || break
            done
        fi
    done < <("$(_orbitest_cli_program)" --help 2>/dev/null)
}

# The drive letters, with the --map options among words (the words before the current one).
_orbitest_cli_drives()
{
    local -a maps=()
    local i
    for ((i = 1; i < ${#words[@]} - 1; i++)); do
        if [[ ${words[i]} == --map && $((i + 2)) -lt ${#words[@]} ]]; then
            maps+=(--map "${words[i + 1]}")
        elif [[ ${words[i]} == --map=* ]]; then
            maps+=("${words[i]}")
        fi
    done
    "$(_orbitest_cli_program)" "${maps[@]}" --drives 2>/dev/null | while IFS= read -r line; do
        [[ $line =~ ^([A-Z]): ]] && printf '%s\n' "${BASH_REMATCH[1]}"
    done
}

# Completes the value of an option whose help names it valueName.
_orbitest_cli_value()
{
    local valueName=$1 cur=$2
    case $valueName in
    L)
        COMPREPLY=($(compgen -W "$(_orbitest_cli_drives)" -- "${cur^^}"))
        ;;
    L=DIR)
        if [[ $cur == ?=* ]]; then
            compopt -o filenames 2>/dev/null || :
            local letter=${cur%%=*}
            local IFS=$'\n'
            COMPREPLY=($(compgen -d -- "${cur#*=}"))
            COMPREPLY=("${COMPREPLY[@]/#/$letter=}")
        else
            compopt -o nospace 2>/dev/null || :
            COMPREPLY=($(compgen -W "$(printf '%s= ' {A..Z})" -- "${cur^^}"))
        fi
        ;;
    N | S)
        COMPREPLY=($(compgen -W "1 2 3 4 5 6 7 8 9" -- "$cur"))
        ;;
    P | DIR)
        compopt -o filenames 2>/dev/null || :
        local IFS=$'\n'
        COMPREPLY=($(compgen -d -- "$cur"))
        ;;
    *\|*)
        COMPREPLY=($(compgen -W "${valueName//|/ }" -- "$cur"))
        ;;
    *)
        compopt -o filenames 2>/dev/null || :
        local IFS=$'\n'
        COMPREPLY=($(compgen -f -- "$cur"))
        ;;
    esac
}

_orbitest_cli()
{
    # The words as typed, split at blanks only: bash also splits at "=" and ":" (its
    # COMP_WORDBREAKS), which would cut "--drive=E" and "--map X=/media/disc" apart.
    local line=${COMP_LINE:0:COMP_POINT}
    local -a words=()
    read -ra words <<<"$line"
    [[ -z $line || $line == *[[:blank:]] ]] && words+=("")
    local cur=${words[${#words[@]} - 1]} prev=
    ((${#words[@]} > 1)) && prev=${words[${#words[@]} - 2]}
    COMPREPLY=()

    local -a commands=() options=()
    local -A valueNames=()
    local kind name valueName
    while read -r kind name valueName; do
        if [[ $kind == COMMAND ]]; then
            commands+=("$name")
        else
            options+=("$name")
            [[ -n $valueName ]] && valueNames[$name]=$valueName
        fi
    done < <(_orbitest_cli_words)

    if [[ $cur == --*=* && -n ${valueNames[${cur%%=*}]-} ]]; then
        local option=${cur%%=*}
        _orbitest_cli_value "${valueNames[$option]}" "${cur#*=}"
        COMPREPLY=("${COMPREPLY[@]/#/$option=}")
    elif [[ -n $prev && -n ${valueNames[$prev]-} ]]; then
        _orbitest_cli_value "${valueNames[$prev]}" "$cur"
    elif [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "${options[*]}" -- "$cur"))
    else
        COMPREPLY=($(compgen -W "${commands[*]}" -- "$cur"))
    fi

    # bash replaces only its own current word, which begins after the last of its word breaks:
    # drop what lies before it ("--drive=" of "--drive=E").
    local own=${COMP_WORDS[COMP_CWORD]}
    [[ ${COMP_WORDBREAKS} == *"$own"* && ${#own} -eq 1 ]] && own=
    if ((${#own} < ${#cur})); then
        local before=${cur:0:${#cur}-${#own}}
        COMPREPLY=("${COMPREPLY[@]#"$before"}")
    fi
}

complete -F _orbitest_cli orbitest-cli
