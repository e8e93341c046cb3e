#!/usr/bin/env bash
# Long key storms on the test build: scripts/storm.sh [MINUTES] [JOBS] [FIRST_SEED]
# Each job runs its own range of seeds for MINUTES (default 10) with its
# own memory budget, half of them without the exit/load/new keys. A job
# that breaks an invariant writes its shortened key script as a screen-test
# case folder into build/storm-cases and the script exits non-zero.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
minutes="${1:-10}"
jobs="${2:-4}"
first="${3:-$(date +%s)}"
build="$here/build/test"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVELLED_TESTS=ON -DORVELLED_SANITIZE=ON
fi
ninja -C "$build" -j6 key_storm
out="$here/build/storm-cases"
mkdir -p "$out"
budgets=(16K 1M 64K 20K 256K 32K 128K 48K)
pids=()
for ((j = 0; j < jobs; j++)); do
  seed=$((first + j * 1000000))
  "$build/key_storm" --seed "$seed" --minutes "$minutes" --steps 20000 --budget "${budgets[j % 8]}" \
    --end-keys $((j % 2)) --shrink 120 --out "$out" >"$out/job$j.log" 2>&1 &
  pids+=($!)
done
status=0
for ((j = 0; j < jobs; j++)); do
  wait "${pids[j]}" || status=1
  echo "job $j (budget ${budgets[j % 8]}): $(tail -n 1 "$out/job$j.log")"
done
exit $status
