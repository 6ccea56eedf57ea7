#!/bin/bash
# The Standalone application under a private X display: its window opens with
# the editor, an unchanging open window costs next to no CPU, and an interrupt
# (what a desktop session sends on logout) closes it cleanly.
#
#   standalone-window.sh <standalone executable> <seconds to measure> <max CPU percent>
set -u
app="$1"
seconds="${2:-10}"
limit="${3:-2}"

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/Documents" "$home/Settings"
export HOME="$home" TONRA_DOCUMENTS_DIR="$home/Documents" TONRA_SETTINGS_DIR="$home/Settings" TONRA_INFO_URL=

"$app" > "$home/log" 2>&1 &
pid=$!

window=""
for _ in $(seq 1 100); do
    window=$(xwininfo -root -tree 2>/dev/null | grep '"QUARVO Tonra"' | head -1)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
done
if [ -z "$window" ]; then
    echo "no window appeared"; cat "$home/log"; kill -9 "$pid" 2>/dev/null; exit 1
fi
echo "window: $window"
# Let the first paints and the lookup settle before measuring.
sleep 2

ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
c0=$(cpu); t0=$(date +%s.%N)
sleep "$seconds"
c1=$(cpu); t1=$(date +%s.%N)
percent=$(echo "($c1 - $c0) / $ticks / ($t1 - $t0) * 100" | bc -l)
printf 'idle CPU over %s s: %.2f %% of one core\n' "$seconds" "$percent"

kill -INT "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
    echo "still running after the interrupt"; kill -9 "$pid"; exit 1
fi
wait "$pid"
status=$?
if [ "$status" -ne 0 ]; then
    echo "exit status $status"; cat "$home/log"; exit 1
fi
if [ "$(echo "$percent > $limit" | bc -l)" -eq 1 ]; then
    echo "an idle window must cost under $limit % of one core"; exit 1
fi
