#!/usr/bin/env bash
# A plug-in module must show a host its format's entry points and nothing
# else: any other exported symbol lets two builds loaded in one process bind
# to each other's code. Lists every defined dynamic symbol of the module and
# fails on any that is not in the allowed list.
#   check-exported-symbols.sh MODULE ALLOWED-LIST
set -euo pipefail
module="$1"
allowed="$2"
[[ -f "$module" ]] || { echo "no module at $module"; exit 1; }
[[ -f "$allowed" ]] || { echo "no list at $allowed"; exit 1; }

exported=$(nm -D --defined-only --format=posix "$module" | awk '{print $1}' | sort -u)
extra=$(comm -23 <(echo "$exported") <(sort -u "$allowed"))
missing=$(comm -13 <(echo "$exported") <(sort -u "$allowed"))

echo "exported by $(basename "$module"):"
echo "$exported" | sed 's/^/    /'
if [[ -n "$extra" ]]; then
    echo "exported but not an entry point ($(echo "$extra" | wc -l)):"
    echo "$extra" | head -50 | sed 's/^/    /'
    exit 1
fi
if [[ -n "$missing" ]]; then
    echo "entry points missing:"
    echo "$missing" | sed 's/^/    /'
    exit 1
fi
echo "only the entry points are exported"
