#!/usr/bin/env bash
# Side by side, whole commands on one 24-megapixel 5-exposure JPEG bracket with the same EVs:
# halvora-bench create (load and merge into a Radiance file) against luminance-hdr-cli saving
# its merge as Radiance. Needs a built tree (BUILD, default build/) and the Debian packages
# imagemagick (for the bracket) and luminance-hdr. Each command runs ROUNDS times (default 3),
# alternating; the median counts.
set -euo pipefail
cd "$(dirname "$0")/../.."
bench=$(realpath "${BUILD:-build}/bench/halvora-bench")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rounds=${ROUNDS:-3}
export OMP_WAIT_POLICY=passive
evs=-2,-1,0,1,2

# One textured scene, five exposures one stop apart through a 1/1.7 power curve.
convert -size 6000x4000 gradient:'#202020'-'#e0e0e0' -attenuate 0.3 +noise Gaussian -depth 16 "$work/scene.png"
bracket=()
for ev in ${evs//,/ }; do
  factor=$(awk -v e="$ev" 'BEGIN { printf "%.4f", 2 ^ e / 2 }')
  convert "$work/scene.png" -evaluate pow 1.7 -evaluate multiply "$factor" -evaluate pow 0.5882 -quality 92 \
    "$work/e$ev.jpg"
  bracket+=("$work/e$ev.jpg")
done

seconds() {
  local start end
  start=$(date +%s%N)
  "$@" >"$work/log" 2>&1 || { echo "failed: $*" >&2; tail -5 "$work/log" >&2; }
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.2f\n", ns / 1e9 }'
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "5 x 6000x4000 JPEG; load before: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
ours=() peer=()
for _ in $(seq "$rounds"); do
  ours+=("$(seconds "$bench" create --ev "$evs" "$work/ours.hdr" "${bracket[@]}")")
  if command -v luminance-hdr-cli >/dev/null; then
    peer+=("$(seconds luminance-hdr-cli -e "$evs" -s "$work/peer.hdr" "${bracket[@]}")")
  fi
done
printf 'halvora-bench create      median %6.2f s   (runs: %s)\n' "$(median "${ours[@]}")" "${ours[*]}"
if [ ${#peer[@]} -gt 0 ]; then
  printf 'luminance-hdr-cli         median %6.2f s   (runs: %s)\n' "$(median "${peer[@]}")" "${peer[*]}"
fi
