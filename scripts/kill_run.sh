#!/usr/bin/env bash
# The long kill run on the test build: scripts/kill_run.sh [RUNS] [FIRST_SEED]
# RUNS (default 100) typing runs, each killed with SIGKILL at a random
# moment and started again; a failing seed is printed with what went wrong
# and the script exits non-zero. Repeat a seed with
#   build/test/kill_run --seed N --runs 1 --verbose
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-100}"
first="${2:-$(date +%s)}"
build="$here/build/test"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVELLED_TESTS=ON -DORVELLED_SANITIZE=ON
fi
ninja -C "$build" -j6 kill_run orvelled
echo "seeds $first .. $((first + runs - 1))"
exec "$build/kill_run" --seed "$first" --runs "$runs"
