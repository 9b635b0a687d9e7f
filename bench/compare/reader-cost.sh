#!/usr/bin/env bash
# What each picture reader costs against a plain uncompressed TIFF of the same size: CPU (user +
# sys) and peak memory, the reader processes counted (tree-cost.py), of `halvora-bench convert IN
# OUT.tga` (8-bit formats) and `rgbe IN OUT.hdr` (HDR formats), each the median of ROUNDS runs
# (default 3), for one picture of W x H pixels (default 10000 x 10000). The write is the same for every 8-bit format, so the ratios show the
# readers. Variants need jpegtran (progressive JPEG) and optipng (interlaced PNG); missing ones are
# skipped. BUILD (default build/) names the tree; KEEP=DIR keeps the pictures there.
set -euo pipefail
cd "$(dirname "$0")/../.."
bench=$(realpath "${BUILD:-build}/bench/halvora-bench")
rounds=${ROUNDS:-3}
width=${1:-10000}
height=${2:-10000}
work=${KEEP:-$(mktemp -d)}
mkdir -p "$work"
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT

[ -f "$work/scene.hdr" ] || "$bench" synth "$work/scene.hdr" "$width" "$height" >/dev/null
[ -f "$work/scene.krv" ] || "$bench" synth "$work/scene.krv" "$width" "$height" >/dev/null
[ -f "$work/scene.jpg" ] || "$bench" tonemap "$work/scene.hdr" "$work/scene.jpg" >/dev/null 2>&1
for f in tif png psd tga bmp; do
  [ -f "$work/scene.$f" ] || "$bench" convert "$work/scene.jpg" "$work/scene.$f" >/dev/null
done
if command -v jpegtran >/dev/null && [ ! -f "$work/progressive.jpg" ]; then
  jpegtran -progressive -outfile "$work/progressive.jpg" "$work/scene.jpg"
fi
if command -v optipng >/dev/null && [ ! -f "$work/interlaced.png" ]; then
  optipng -quiet -o1 -i1 -out "$work/interlaced.png" "$work/scene.png"
fi

# cost COMMAND...: "CPU_SECONDS PEAK_MB" of one run, the reader processes counted, or "failed".
cost() {
  local cpu mb code
  read -r cpu mb code <<<"$(python3 bench/compare/tree-cost.py "$@")"
  if [ "$code" = 0 ]; then echo "$cpu $mb"; else echo failed; fi
}
median_cost() {
  local i
  for i in $(seq "$rounds"); do cost "$@"; done | sort -n | awk '{ v[NR] = $0 } END { print v[int((NR + 1) / 2)] }'
}

read -r tif_cpu tif_mb <<<"$(median_cost "$bench" convert "$work/scene.tif" "$work/out.tga")"
picture_mb=$(( width * height * 3 / 1000000 ))
printf '%dx%d pictures, median of %d; the 24-bit picture is %d MB, the bound %d MB\n' \
  "$width" "$height" "$rounds" "$picture_mb" $(( picture_mb * 3 / 2 + 200 ))
printf '  %-16s %7s %7s %6s\n' file cpu_s peak_mb cpu_x
report() {
  local name=$1 result=$2 base=${3:-$tif_cpu}
  if [ "$result" = failed ]; then printf '  %-16s failed\n' "$name"; return; fi
  read -r c m <<<"$result"
  awk -v n="$name" -v c="$c" -v m="$m" -v t="$base" 'BEGIN { printf "  %-16s %7.2f %7d %6.2f\n", n, c, m, c / t }'
}
report "plain tif" "$tif_cpu $tif_mb"
for f in scene.jpg progressive.jpg scene.png interlaced.png scene.psd scene.tga scene.bmp; do
  [ -f "$work/$f" ] && report "$f" "$(median_cost "$bench" convert "$work/$f" "$work/out.tga")"
done
for f in scene.hdr scene.krv; do
  report "$f (to .hdr)" "$(median_cost "$bench" rgbe "$work/$f" "$work/out.hdr")"
done
