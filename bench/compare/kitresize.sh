#!/usr/bin/env bash
# Side by side: the imaging kit's resizers (halvora-bench kitresize, in memory) against
# ImageMagick's -resize with the matching filters and OpenCV's cv2.resize, shrinking a
# 24-megapixel 24-bit picture to a quarter per side. halvora-bench and OpenCV time the
# resize alone, in memory; ImageMagick's times include reading and writing a PPM, so they
# are an upper bound. Needs a built tree (BUILD, default build/); the peers are measured
# only when imagemagick and python3-opencv are installed.
set -euo pipefail
cd "$(dirname "$0")/../.."
bench=${BUILD:-build}/bench/halvora-bench
"$bench" kitresize 6000 4000 1500 1000 3

if /usr/bin/python3 -c 'import cv2' 2>/dev/null; then
  /usr/bin/python3 - <<'PY'
import time, numpy as np, cv2
src = np.random.default_rng(1).integers(0, 256, (4000, 6000, 3), dtype=np.uint8)
for name, mode in [("nearest", cv2.INTER_NEAREST), ("bilinear", cv2.INTER_LINEAR), ("bicubic", cv2.INTER_CUBIC),
                   ("area", cv2.INTER_AREA), ("lanczos4", cv2.INTER_LANCZOS4)]:
    best = min((lambda t: (cv2.resize(src, (1500, 1000), interpolation=mode), time.perf_counter() - t)[1])(time.perf_counter()) for _ in range(3))
    print(f"opencv     {name:12s} 6000x4000 -> 1500x1000: {best * 1000:.2f} ms (best of 3)")
PY
fi
if command -v convert-im6.q16 >/dev/null; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  convert-im6.q16 -size 6000x4000 plasma:fractal -depth 8 "$work/in.ppm"
  for filter in Point Triangle Catrom Mitchell Lanczos Box; do
    start=$(date +%s.%N)
    convert-im6.q16 "$work/in.ppm" -filter "$filter" -resize 1500x1000! "$work/out.ppm"
    end=$(date +%s.%N)
    printf 'imagemagick %-11s read+resize+write: %.2f ms\n' "$filter" "$(echo "($end - $start) * 1000" | bc)"
  done
fi
