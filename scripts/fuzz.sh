#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer and
# libFuzzer) and runs one of them for a while:
#   scripts/fuzz.sh radiance 300     (target name without "fuzz_", seconds; 60 by default)
# Targets: batch_item, batch_set, bitmap_load, emf, krs, krv, psd, radiance. Before a release each
# runs for an hour:
#   for t in batch_item batch_set bitmap_load emf krs krv psd radiance; do scripts/fuzz.sh "$t" 3600; done
# A run fails on any sanitizer report, on an input that takes over 25 s (a hang) and on any
# single allocation over 256 MB; what it finds lands in fuzz-corpus-<target>/ and crash-* files.
# The seeds in fuzz/corpus/<target>/ hold one file for each kind of hostile input met so far.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?target, e.g. radiance or krv}
seconds=${2:-60}
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DHALVORA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target "fuzz_$target"
corpus=fuzz-corpus-$target
mkdir -p "$corpus"
"$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=25 -malloc_limit_mb=256 -rss_limit_mb=2048 \
  "$corpus" "fuzz/corpus/$target"
