#!/usr/bin/env bash
# halvora-bench create prints what the issue's format says: one line per source, the alignment
# found, the merge; an unreadable picture is one line naming it and exit status 1.
# Usage: bench-create.sh HALVORA_BENCH WORK_FOLDER
set -euo pipefail
bench=$1 work=$2
mkdir -p "$work"
"$bench" synth "$work/scene.hdr" 64 48 >/dev/null

# Radiance sources are 16-bit linear: the normal camera choice merges with the linear response.
out=$("$bench" create --ev -1,0,1.5 "$work/out.hdr" "$work/scene.hdr" "$work/scene.hdr" "$work/scene.hdr")
expected="source 1 -1.00 given 64x48 16
source 2 +0.00 given 64x48 16
source 3 +1.50 given 64x48 16
merged 64x48 weighting 0 response 1 route direct"
[ "$out" = "$expected" ] || { printf 'got:\n%s\n' "$out"; exit 1; }
test -s "$work/out.hdr"

# No EV in the files: Guess EV fills them (equal pictures, equal guesses); --align aligns them.
out=$("$bench" create --weighting 1 --align "$work/out.hdr" "$work/scene.hdr" "$work/scene.hdr")
expected="source 1 +0.00 guessed 64x48 16
source 2 +0.00 guessed 64x48 16
reference 1
aligned 2 0 0 0.00
merged 64x48 weighting 1 response 1 route align"
[ "$out" = "$expected" ] || { printf 'got:\n%s\n' "$out"; exit 1; }

if "$bench" create "$work/out.hdr" "$work/scene.hdr" "$work/missing.jpg" 2>"$work/err" >/dev/null; then
  echo "a missing picture was merged"; exit 1
fi
[ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "$work/missing.jpg: Cannot read file!" "$work/err"

# Custom curves: a sound curve file is sampled into the merge's table; a damaged one is one line
# naming it and exit status 1.
zero='\x00\x00\x00\x00\x00\x00\x00\x00' one='\x00\x00\x00\x00\x00\x00\xf0\x3f'
printf "\x02\x00\x00\x00${zero}${zero}${one}${one}" >"$work/ramp.wpr"
out=$("$bench" create --ev -1,1 --weighting 2 --response 2 --weighting-curve "$work/ramp.wpr" \
  --response-curve "$work/ramp.wpr" --align "$work/out.hdr" "$work/scene.hdr" "$work/scene.hdr")
[ "$(printf '%s\n' "$out" | tail -n 1)" = "merged 64x48 weighting 2 response 2 route align" ] ||
  { printf 'got:\n%s\n' "$out"; exit 1; }
printf "\xff\xff\xff\x7f${zero}${zero}" >"$work/damaged.wp"
if "$bench" create --weighting 2 --weighting-curve "$work/damaged.wp" --align "$work/out.hdr" \
  "$work/scene.hdr" "$work/scene.hdr" 2>"$work/err" >/dev/null; then
  echo "a damaged curve file was used"; exit 1
fi
[ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "$work/damaged.wp" "$work/err"
