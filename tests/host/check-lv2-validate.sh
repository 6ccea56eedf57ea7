#!/usr/bin/env bash
# The LV2 bundle's Turtle, checked against the LV2 specifications installed
# with Debian's lv2-dev by its lv2_validate (sord_validate from sordi): no
# error may be reported.
set -euo pipefail
bundle="$1"
command -v lv2_validate >/dev/null || { echo "lv2_validate is missing (scripts/setup installs lv2-dev and sordi)"; exit 1; }
command -v sord_validate >/dev/null || { echo "sord_validate is missing (scripts/setup installs sordi)"; exit 1; }
shopt -s nullglob
files=("$bundle"/*.ttl)
(( ${#files[@]} )) || { echo "no Turtle files in $bundle"; exit 1; }

status=0
output=$(lv2_validate "${files[@]}" 2>&1) || status=$?
echo "$output" | grep -v '^Skipping file' || true
if (( status != 0 )) || echo "$output" | grep -q '^error'; then
    echo "lv2_validate reports errors in $bundle"
    exit 1
fi
echo "$output" | grep -q 'Found 0 errors' || { echo "lv2_validate gave no verdict"; exit 1; }
