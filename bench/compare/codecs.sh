#!/usr/bin/env bash
# Side by side on 24-megapixel files: JPEG loading against libjpeg-turbo's djpeg, and RAW
# decoding against dcraw. Needs a built tree (BUILD, default build/) and, for the peers and
# the JPEG fixture, the Debian packages libjpeg-turbo-progs, dcraw and imagemagick.
set -euo pipefail
cd "$(dirname "$0")/../.."
bench=${BUILD:-build}/bench/halvora-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ms() { local start end; start=$(date +%s%N); "$@" >/dev/null 2>&1; end=$(date +%s%N); echo $(( (end - start) / 1000000 )); }
best() { local n=$1; shift; local b=999999 t; for _ in $(seq "$n"); do t=$(ms "$@"); [ "$t" -lt "$b" ] && b=$t; done; echo "$b"; }

if command -v convert >/dev/null && command -v djpeg >/dev/null; then
  convert -size 6000x4000 gradient:red-blue -attenuate 0.4 +noise Gaussian -quality 92 "$work/big.jpg"
  # halvora's own figure is the load alone, as it prints it; djpeg's includes its start-up.
  ours=999999
  for _ in 1 2 3 4 5; do
    t=$("$bench" convert "$work/big.jpg" "$work/out.png" | sed -n 's/.*load \([0-9]*\)\..*/\1/p')
    [ "$t" -lt "$ours" ] && ours=$t
  done
  echo "jpeg 24 MP load: halvora ${ours} ms, djpeg $(best 5 djpeg -outfile /dev/null "$work/big.jpg") ms"
fi

python3 bench/compare/make-dng.py "$work/big.dng" 6000 4000
echo "raw 24 MP decode + 16-bit TIFF: halvora $(best 3 "$bench" raw "$work/big.dng" "$work/ours.tif") ms"
if command -v dcraw >/dev/null; then
  echo "  dcraw -w -6 -T: $(best 3 dcraw -w -6 -T "$work/big.dng") ms, dcraw -w -4 -T: $(best 3 dcraw -w -4 -T "$work/big.dng") ms"
fi
