#!/usr/bin/env bash
# Installs what the program needs, builds it and starts it on a sample HDR picture.
# Usage: ./scripts/run.sh [FILE.hdr|FILE.krv]   (without a file: a synthetic sample scene)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${HALVORA_BUILD_DIR:-$root/build}"

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The program, the tutorial PDF its Help menu opens, and the bench that makes the sample.
cmake --build "$build" --target halvora-hdr halvora-tutorial-pdf halvora-bench

picture="${1:-$build/sample.hdr}"
if [ "$#" -eq 0 ] && [ ! -f "$picture" ]; then
  # A scene from deep shade to a bright sky, written by the program's own writer.
  "$build/bench/halvora-bench" synth "$picture" 1600 1067
fi

exec "$build/app/halvora-hdr" "$picture"
