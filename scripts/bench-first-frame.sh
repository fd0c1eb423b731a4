#!/usr/bin/env bash
# Time from process start to the first frame of `qmpanel --toolkit-demo` on a private Xvfb.
# Usage: scripts/bench-first-frame.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build/release}
runs=${2:-20}
qmpanel="$build/app/qmpanel"
[ -x "$qmpanel" ] || { echo "no $qmpanel: build the qmpanel target first" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 1; }
exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null)
xvfb=$!
read -r -t 20 number <&3
trap 'kill $xvfb 2>/dev/null' EXIT
export DISPLAY=":$number"
"$qmpanel" --toolkit-demo --exit-after-first-frame >/dev/null  # warm the caches once
results=()
for _ in $(seq "$runs"); do
  # Let the server finish with the previous client: back to back, its tear-down is measured too.
  sleep 0.2
  before=$(date +%s%N)
  line=$("$qmpanel" --toolkit-demo --exit-after-first-frame)
  at=${line##*at }
  at=${at% ns}
  results+=("$(( (at - before) / 1000 ))")
done
printf '%s\n' "${results[@]}" | sort -n | awk '{v[NR]=$1} END {
  printf "first frame from process start over %d runs: min %.2f ms, median %.2f ms, max %.2f ms\n",
         NR, v[1]/1000, v[int((NR+1)/2)]/1000, v[NR]/1000 }'
