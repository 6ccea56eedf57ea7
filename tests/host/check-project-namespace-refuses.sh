#!/usr/bin/env bash
# The namespace check itself: given an object with functions, a class and an
# unnamed namespace outside tonra, it must fail and name each of them, and
# must not name what lives in tonra or std.
#   check-project-namespace-refuses.sh CHECK-SCRIPT FIXTURE-OBJECT
set -uo pipefail
check="$1"
fixture="$2"

output=$(bash "$check" "$fixture")
status=$?
echo "$output"
[[ $status -eq 1 ]] || { echo "FAILED: the check exited $status, not 1"; exit 1; }

failed=0
for expected in 'outsideFunction(int)' 'makeOutside()' 'vtable for OutsideClass' 'typeinfo for OutsideClass' \
                'OutsideClass::value() const' '(anonymous namespace)::hiddenOutside(int)' 'outsidePointer'; do
    grep -qxF "    $expected" <<< "$output" || { echo "FAILED: not named: $expected"; failed=1; }
done
if grep -E '^    .*(tonra::|std::)' <<< "$output"; then
    echo "FAILED: named code of tonra or std"
    failed=1
fi
exit $failed
