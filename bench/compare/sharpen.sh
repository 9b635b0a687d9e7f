#!/usr/bin/env bash
# Side by side, whole commands on a 24-megapixel render: halvora-bench sharpen against
# ImageMagick's -unsharp with the same sigma (RADIUS / 2) and amount. Needs a built tree
# (BUILD, default build/) and, for the peer, the Debian package imagemagick. AMOUNT in
# percent and RADIUS in pixels as the Sharpen HDR dialog takes them (defaults 20 and 1.5).
set -euo pipefail
cd "$(dirname "$0")/../.."
bench=${BUILD:-build}/bench/halvora-bench
amount=${AMOUNT:-20}
radius=${RADIUS:-1.5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" synth "$work/in.hdr" 6000 4000 >/dev/null

run() { local name=$1; shift; local start end; start=$(date +%s.%N); "$@" >/dev/null; end=$(date +%s.%N); printf '%-12s %6.2f s\n' "$name" "$(echo "$end - $start" | bc)"; }

sigma=$(echo "scale=4; $radius / 2" | bc)
fraction=$(echo "scale=4; $amount / 100" | bc)
for i in 1 2 3; do
  run halvora "$bench" sharpen "$work/in.hdr" "$work/out.hdr" "$amount" "$radius"
  if command -v convert-im6.q16 >/dev/null; then
    run imagemagick convert-im6.q16 "$work/in.hdr" -unsharp "0x${sigma}+${fraction}+0" "$work/im.hdr"
  fi
done
