#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build/fuzz) and runs each one.
#   scripts/fuzz.sh            a short, seeded run of each target (the test run)
#   scripts/fuzz.sh SECONDS    each target for SECONDS, new inputs kept in build/fuzz/corpus
# Any crash or broken property fails the script; its input is left in
# build/fuzz/crashes. The seed corpus lives in fuzz/corpus/<target>.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if ! command -v clang++ >/dev/null; then
  echo "fuzz: no clang++, the fuzz targets are left out" >&2
  exit 0
fi
build="$here/build/fuzz"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DORVELLED_FUZZ=ON >/dev/null
fi
targets=(config key_notation text_buffer document loader console_font journal)
ninja -C "$build" "${targets[@]/#/fuzz_}"
mkdir -p "$build/crashes"
seconds="${1:-}"
# Short runs count executions, not seconds, so that they do the same on
# every machine: a few seconds each.
declare -A runs=([config]=400 [key_notation]=30000 [text_buffer]=1500 [document]=3000 [loader]=250 [console_font]=20000 [journal]=20000)
status=0
for t in "${targets[@]}"; do
  work="$build/corpus/$t"
  mkdir -p "$work"
  if [ -n "$seconds" ]; then
    limit=(-max_total_time="$seconds")
  else
    work="$(mktemp -d)"
    limit=(-runs="${runs[$t]}" -max_total_time=60)
  fi
  log="$build/fuzz_$t.log"
  if "$build/fuzz_$t" -seed=1 "${limit[@]}" -print_final_stats=1 -artifact_prefix="$build/crashes/$t-" \
      "$work" "$here/fuzz/corpus/$t" >"$log" 2>&1; then
    echo "fuzz_$t: $(grep -a -o 'number_of_executed_units: [0-9]*' "$log" | head -1 | cut -d' ' -f2) inputs, no fault"
  else
    echo "fuzz_$t FAILED:"; grep -a -E 'round trip|ERROR|SUMMARY|Test unit written' "$log" | head -10
    status=1
  fi
  [ -n "$seconds" ] || rm -rf "$work"
done
exit $status
