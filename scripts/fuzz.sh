#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer and
# libFuzzer) and runs one of them for a while:
#   scripts/fuzz.sh radiance 300     (target name without "fuzz_", seconds; 60 by default;
#                                    HALVORA_JOBS=N limits the parallel compile jobs)
# Targets: batch_item, batch_set, bitmap_load, emf, krs, krv, psd, radiance. Before a release each
# runs for an hour:
#   for t in batch_item batch_set bitmap_load emf krs krv psd radiance; do scripts/fuzz.sh "$t" 3600; done
# A run fails on any sanitizer report, on an input that takes over 25 s (a hang), on any single
# allocation over the target's limit and on a process over 2 GB; what it finds lands in
# fuzz-corpus-<target>/ and crash-* files. The seeds in fuzz/corpus/<target>/ hold one file for
# each kind of hostile input met so far.
#
# Allocation limits follow the program's own caps. bitmap_load hands metafiles (WMF) to
# GraphicsMagick, which the program lets draw up to its metafile cap of 2^25 pixels
# (kKitMaxMetafilePixels, platform/kit/KitEmfRenderer.h): 256 MB at the 8 bytes a pixel of
# GraphicsMagick's 16-bit pixel cache, and its WMF coder was seen taking a single 282 MB block
# for a 142-byte file within the cap. So bitmap_load may take single blocks of up to 384 MB;
# the other targets stay at 256 MB.
# Leaks inside GraphicsMagick (its WMF coder loses a few bytes on some broken files) are not
# the program's and are let through (scripts/sanitizers/lsan-fuzz.supp); any other leak fails.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?target, e.g. radiance or krv}
seconds=${2:-60}
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DHALVORA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target "fuzz_$target" --parallel "${HALVORA_JOBS:-$(nproc)}"
corpus=fuzz-corpus-$target
mkdir -p "$corpus"
malloc_limit_mb=256
[ "$target" = bitmap_load ] && malloc_limit_mb=384
LSAN_OPTIONS=suppressions="$PWD/scripts/sanitizers/lsan-fuzz.supp":print_suppressions=0 \
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=25 -malloc_limit_mb="$malloc_limit_mb" \
  -rss_limit_mb=2048 "$corpus" "fuzz/corpus/$target"
