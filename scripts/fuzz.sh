#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs one of them for a while:
#   scripts/fuzz.sh radiance 300     (target name without "fuzz_", seconds)
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?target, e.g. radiance or krv}
seconds=${2:-60}
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DHALVORA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target "fuzz_$target"
corpus=fuzz-corpus-$target
mkdir -p "$corpus"
"$build/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 "$corpus" "fuzz/corpus/$target"
