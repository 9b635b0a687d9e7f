#!/usr/bin/env bash
# Side by side: read and write a 24-megapixel Radiance file with halvora-bench, ImageMagick
# and OpenCV. Needs a built tree (BUILD, default build/) and, for the peers, the Debian
# packages imagemagick and python3-opencv (measured only when installed).
set -euo pipefail
cd "$(dirname "$0")/../.."
bench=${BUILD:-build}/bench/halvora-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" synth "$work/in.hdr" 6000 4000

run() { local name=$1; shift; local start end; start=$(date +%s.%N); "$@"; end=$(date +%s.%N); printf '%-12s %6.2f s\n' "$name" "$(echo "$end - $start" | bc)"; }

for i in 1 2 3; do run halvora "$bench" rgbe "$work/in.hdr" "$work/out.hdr"; done
if command -v convert-im6.q16 >/dev/null; then run imagemagick convert-im6.q16 "$work/in.hdr" "$work/im.hdr"; fi
if /usr/bin/python3 -c 'import cv2' 2>/dev/null; then
  run opencv /usr/bin/python3 -c "import cv2,sys; cv2.imwrite(sys.argv[2], cv2.imread(sys.argv[1], cv2.IMREAD_UNCHANGED))" "$work/in.hdr" "$work/cv.hdr"
fi
