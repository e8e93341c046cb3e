#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers and runs every test,
# and a short run of each fuzz target (when clang is there).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/deps.sh" test
build="$here/build/test"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DORVELLED_TESTS=ON -DORVELLED_SANITIZE=ON
fi
ninja -C "$build"
# A run of some tests only (-R ...) leaves the fuzzers out; ctest comes
# last, so that its summary closes the output.
if [ $# -eq 0 ]; then "$here/scripts/fuzz.sh"; fi
cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
