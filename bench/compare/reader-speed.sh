#!/usr/bin/env bash
# What reading an ordinary 24-megapixel picture costs this build against another build's bench
# (BASE, an older commit, say): each format read and written the same way by both, timed in turn.
# Two figures: the whole command (farm-bench, the median of the pair-by-pair ratios, wall and
# cpu), and the load alone as the commands print it, start and write left out (the ratio of the
# medians). JPEG, TIFF, PNG and PSD go through `convert IN OUT.bmp`, a camera RAW file through
# `raw IN OUT.tif`, a Radiance file through `rgbe IN OUT.hdr` (which prints no load time).
# BUSY=1 runs it all beside `nproc` busy processes as well. ROUNDS (default 7) sets the runs a
# figure takes; BUILD (default build/) names this tree; KEEP=DIR keeps the pictures there.
# Needs ImageMagick's `convert` for the source picture.
set -euo pipefail
cd "$(dirname "$0")/../.."
base=$(realpath "${BASE:?usage: BASE=path/to/other/halvora-bench reader-speed.sh}")
bench=$(realpath "${BUILD:-build}/bench/halvora-bench")
rounds=${ROUNDS:-7}
work=${KEEP:-$(mktemp -d)}
mkdir -p "$work"
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT

[ -f "$work/big.ppm" ] || convert -size 6000x4000 plasma:fractal -blur 0x2 "$work/big.ppm"
for f in jpg png tif; do
  [ -f "$work/big.$f" ] || convert "$work/big.ppm" "$work/big.$f"
done
[ -f "$work/big.psd" ] || "$bench" convert "$work/big.jpg" "$work/big.psd" >/dev/null
[ -f "$work/big.dng" ] || python3 bench/compare/make-dng.py "$work/big.dng" 6000 4000
[ -f "$work/big.hdr" ] || "$bench" synth "$work/big.hdr" 6000 4000 >/dev/null

# The load time a bench command prints ("load X ms" of convert, "decode X ms" of raw), or nothing.
load_ms() { "$@" 2>/dev/null | sed -n 's/.*\(load\|decode\) \([0-9.]*\) ms.*/\2/p'; }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }

# The ratio of the medians of the load alone, the two builds run in turn; "-" when not printed.
load_ratio() {
  local ours=() theirs=() a b
  for _ in $(seq "$rounds"); do
    a=$(load_ms "$bench" "$@"); b=$(load_ms "$base" "$@")
    [ -n "$a" ] && ours+=("$a"); [ -n "$b" ] && theirs+=("$b")
  done
  if [ ${#ours[@]} -eq 0 ] || [ ${#theirs[@]} -eq 0 ]; then echo "-"; return; fi
  awk -v a="$(printf '%s\n' "${ours[@]}" | median)" -v b="$(printf '%s\n' "${theirs[@]}" | median)" \
    'BEGIN { printf "%.4f", a / b }'
}

# row NAME ARGS...: ARGS run by this build and the other, the ratio of their medians: whole
# command (wall, cpu), then the load alone as the command prints it.
row() {
  local name=$1 report
  shift
  report=$(farm-bench -n "$rounds" --timeout 900 --vs "$base $*" -- "$bench" "$@" 2>&1)
  printf '%-6s %s  %s  %s\n' "$name" \
    "$(awk '$1 == "A/B" && $2 == "wall" { print $4 }' <<<"$report")" \
    "$(awk '$1 == "A/B" && $2 == "cpu" { print $4 }' <<<"$report")" \
    "$(load_ratio "$@")"
}

table() {
  echo "format wall   cpu     load   (this build / the other, medians of $rounds)"
  for f in jpg tif png psd; do row "$f" convert "$work/big.$f" "$work/out.bmp"; done
  row raw raw "$work/big.dng" "$work/out.tif"
  row hdr rgbe "$work/big.hdr" "$work/out.hdr"
}

echo "quiet"
table
if [ -n "${BUSY:-}" ]; then
  busy=()
  trap 'for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
  for _ in $(seq "$(nproc)"); do (while :; do :; done) & busy+=($!); done
  echo "beside $(nproc) busy processes"
  table
fi
