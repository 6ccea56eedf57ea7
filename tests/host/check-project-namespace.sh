#!/usr/bin/env bash
# Everything of ours is compiled into the namespace tonra, so that two builds
# of the plug-in in one host process can never bind to each other's classes
# and our names never meet another library's global ones. Lists every symbol
# the given static libraries and object files define and fails on any that
# belongs to neither tonra nor a library whose templates and inline functions
# our code instantiates (std, __gnu_cxx, juce). JUCE's own modules, compiled
# into the plug-in's shared code and the JUCE programs, are skipped; so are the
# compiler's own helpers and the two functions that must stay global (with
# what is local to them): the entry point JUCE's plug-in wrappers call, and
# main.
#   check-project-namespace.sh FILE...   (static libraries and object files)
set -euo pipefail
[[ $# -gt 0 ]] || { echo "usage: check-project-namespace.sh STATIC-LIBRARY-OR-OBJECT..."; exit 1; }

allowed_owners='^(tonra|std|__gnu_cxx|juce)$'
entry_points='^(createPluginFilter|main)$'
compiler_helpers='^(\.|_GLOBAL__|_sub_[ID]_|DW\.ref\.|__tcf_|__static_initialization_and_destruction_|__cxx_global_var_init|__clang_call_terminate|asan\.|tsan\.|__asan|__odr_asan|__sancov)'
# What a symbol is made for: "vtable for tonra::X", "guard variable for ...".
special_prefix='^((vtable|typeinfo|typeinfo name|VTT|construction vtable|guard variable|non-virtual thunk|virtual thunk|covariant return thunk|reference temporary #[0-9]+|TLS wrapper function|TLS init function|transaction clone) (for|to) )+'

# An argument may be a CMake list of files, as $<TARGET_OBJECTS:...> gives.
files=()
for argument in "$@"; do
    IFS=';' read -ra listed <<< "$argument"
    files+=("${listed[@]}")
done

failed=0
total=0
for file in "${files[@]}"; do
    [[ -f "$file" ]] || { echo "no file at $file"; exit 1; }
    name=$(basename "$file")
    [[ "$name" == juce_* ]] && continue
    shown=$name
    [[ "$name" == *.o ]] && shown=$(sed -E 's|.*/([^/]+\.dir)/(\./)?|\1/|' <<< "$file")

    # Mangled names of the defined symbols; an archive's members named juce_*
    # are JUCE's modules.
    mangled=$(nm --defined-only --format=posix "$file" | awk -v single="$name" '
        /\]:$/ { member = $0; sub(/.*\[/, "", member); sub(/\]:$/, "", member); next }
        /:$/   { next }
        (member != "" ? member : single) ~ /^juce_/ { next }
        NF >= 2 { print $1 }')
    [[ -n "$mangled" ]] || { echo "$shown: no symbols of ours found"; failed=1; continue; }

    # Owner: the first component of the demangled name without its parameters
    # and return type ("std::vector<tonra::X>::size" belongs to std; "main.cold",
    # a part the compiler split off, to main).
    report=$(paste <(echo "$mangled") <(echo "$mangled" | c++filt -p) <(echo "$mangled" | c++filt) | awk -F'\t' \
        -v owners="$allowed_owners" -v entries="$entry_points" -v helpers="$compiler_helpers" -v special="$special_prefix" '
        $1 ~ helpers || $2 ~ helpers { next }
        {
            plain = $2
            sub(special, "", plain)
            owner = plain
            sub(/(::|<|\(| |\.).*/, "", owner)
            if (owner == "tonra") ours++
            if (owner ~ owners || owner ~ entries) next
            print "    " $3
            outside++
        }
        END { print "tonra=" ours + 0 " outside=" outside + 0 }')

    summary=${report##*$'\n'}
    ours=${summary#tonra=}; ours=${ours%% *}
    outside=${summary##*outside=}
    if [[ "$outside" -gt 0 ]]; then
        listed=$(echo "$report" | sed '$d' | sort -u)
        echo "$shown: $(wc -l <<< "$listed") symbols outside the namespace tonra:"
        echo "$listed" | head -50
        failed=1
    else
        echo "$shown: $ours symbols in tonra, none of ours outside it"
    fi
    total=$((total + ours))
done
if [[ $total -eq 0 ]]; then
    echo "no symbol in the namespace tonra found at all: not the files of this project?"
    failed=1
fi
exit $failed
