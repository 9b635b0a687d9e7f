#!/usr/bin/env bash
# Side by side on 24-megapixel files: the write time of each picture format (as `convert`
# prints it, against the TGA write), a JPEG-to-BMP convert against libjpeg-turbo's
# `djpeg -bmp` and a sync of its output, JPEG loading against djpeg, and RAW decoding against
# dcraw. Needs a built tree (BUILD, default build/); ROUNDS (default 5) sets how many rounds
# the medians take. Peers and the noisy JPEG fixture need the Debian packages
# libjpeg-turbo-progs, dcraw and imagemagick; missing ones are skipped.
set -euo pipefail
cd "$(dirname "$0")/../.."
bench=${BUILD:-build}/bench/halvora-bench
rounds=${ROUNDS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ms() { local start end; start=$(date +%s%N); "$@" >/dev/null 2>&1; end=$(date +%s%N); echo $(( (end - start) / 1000000 )); }
best() { local n=$1; shift; local b=999999 t; for _ in $(seq "$n"); do t=$(ms "$@"); [ "$t" -lt "$b" ] && b=$t; done; echo "$b"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# A tone-mapped 24 MP scene, as Process saves it.
"$bench" synth "$work/scene.hdr" 6000 4000 >/dev/null
"$bench" tonemap "$work/scene.hdr" "$work/scene.jpg" 2>/dev/null

formats="tga bmp tif psd png jpg"
for _ in $(seq "$rounds"); do
  for f in $formats; do
    "$bench" convert "$work/scene.jpg" "$work/out.$f" | sed -n 's/.*save \([0-9.]*\) ms.*/\1/p' >>"$work/save-$f"
  done
done
tga=$(median <"$work/save-tga")
echo "24 MP picture writes, median of $rounds rounds:"
for f in $formats; do
  awk -v f="$f" -v t="$(median <"$work/save-$f")" -v tga="$tga" -v b="$(stat -c %s "$work/out.$f")" \
    'BEGIN { printf "  %-4s %7.0f ms  %4.1f x TGA  %4.0f MB\n", f, t, t / tga, b / 1e6 }'
done

if command -v djpeg >/dev/null; then
  for _ in $(seq "$rounds"); do
    ms "$bench" convert "$work/scene.jpg" "$work/ours.bmp" >>"$work/convert-ours"
    ms sh -c 'djpeg -bmp -outfile "$1" "$2" && sync "$1"' sh "$work/theirs.bmp" "$work/scene.jpg" >>"$work/convert-djpeg"
  done
  ours=$(median <"$work/convert-ours")
  theirs=$(median <"$work/convert-djpeg")
  awk -v o="$ours" -v t="$theirs" -v n="$rounds" 'BEGIN { printf "jpeg -> bmp 24 MP, median of %d: halvora convert %d ms, djpeg -bmp + sync %d ms (%.2f x)\n", n, o, t, o / t }'
fi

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
