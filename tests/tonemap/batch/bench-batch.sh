#!/usr/bin/env bash
# halvora-bench batch: a set made, three items added, listed and run on a real HDR file. The set
# and item files are read here byte by byte from their layout, and every output must equal
# "tonemap" of the set's ".krv" with the item's settings.
# Usage: bench-batch.sh HALVORA_BENCH WORK_FOLDER
set -euo pipefail
bench=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
folder=$work/sets
"$bench" synth "$work/scene.hdr" 64 48 >/dev/null

int32() { od -An -t d4 -j "$2" -N 4 "$1" | tr -d ' '; }
double() { od -An -t f8 -j "$2" -N 8 "$1" | tr -d ' '; }
fail() { echo "$*"; exit 1; }

"$bench" batch new "$folder" S "$work/scene.hdr"
if "$bench" batch new "$folder" "a/b" "$work/scene.hdr" 2>/dev/null; then fail "a set name with a slash was taken"; fi
items=$("$bench" batch add "$folder" S --method 2 --s1 -3
  "$bench" batch add "$folder" S --gamma 115 --kelvin 4
  "$bench" batch add "$folder" S --method 1 --filter 3 --denoise 5)
[ "$items" = "$folder/S.bc1
$folder/S.bc2
$folder/S.bc3" ] || fail "added: $items"

# S.batch: mode 0, then the ".krv" path with a one-byte length, nothing more.
krv=$folder/S.krv
[ "$(int32 "$folder/S.batch" 0)" = 0 ] || fail "mode"
[ "$(od -An -t u1 -j 4 -N 1 "$folder/S.batch" | tr -d ' ')" = "${#krv}" ] || fail "path length"
[ "$(tail -c +6 "$folder/S.batch")" = "$krv" ] || fail "stored path"
[ "$(stat -c %s "$folder/S.batch")" = $((5 + ${#krv})) ] || fail "set file size"
"$bench" rgbe "$work/scene.hdr" "$work/scene.krv" >/dev/null 2>&1
cmp -s "$krv" "$work/scene.krv" || fail "S.krv is not the source"

# Items: a 101 x 76 thumbnail of the 4:3 preview, then pano, NR, amount, Kelvin, the stream.
fields=$((8 + 101 * 76 * 3))
check_item() { # FILE NR AMOUNT KELVIN METHOD
  [ "$(int32 "$1" 0) $(int32 "$1" 4)" = "101 76" ] || fail "$1: thumbnail size"
  [ "$(int32 "$1" $fields) $(int32 "$1" $((fields + 4)))" = "0 0" ] || fail "$1: pano"
  [ "$(int32 "$1" $((fields + 8)))" = "$2" ] || fail "$1: NR"
  [ "$(double "$1" $((fields + 12)))" = "$3" ] || fail "$1: NR amount"
  [ "$(int32 "$1" $((fields + 20)))" = "$4" ] || fail "$1: Kelvin"
  [ "$(int32 "$1" $((fields + 24)))" = "$5" ] || fail "$1: method"
}
check_item "$folder/S.bc1" 0 0 0 2
check_item "$folder/S.bc2" 0 0 4 0
check_item "$folder/S.bc3" 1 5 0 1
[ "$(double "$folder/S.bc1" $((fields + 28)))" = "-3" ] || fail "Middle"

[ "$("$bench" batch list "$folder")" = "1: S.bc1
2: S.bc2
3: S.bc3" ] || fail "list"

out=$("$bench" batch run "$folder" --type png)
[ "$out" = "1 S.bc1 ok S_1.png
2 S.bc2 ok S_2.png
3 S.bc3 ok S_3.png
batch: 3 done, 0 failed" ] || fail "run: $out"
"$bench" tonemap "$krv" "$work/t1.png" --method 2 --s1 -3 2>/dev/null
"$bench" tonemap "$krv" "$work/t2.png" --gamma 115 --kelvin 4 2>/dev/null
"$bench" tonemap "$krv" "$work/t3.png" --method 1 --filter 3 --denoise 5 2>/dev/null
for i in 1 2 3; do cmp -s "$folder/S_$i.png" "$work/t$i.png" || fail "S_$i.png differs from tonemap"; done

# Existing outputs: nothing renders without --overwrite.
touch -d '2000-01-01' "$folder/S_2.png"
if out=$("$bench" batch run "$folder" --type png); then fail "overwrote without asking"; fi
[ "$out" = "batch: would overwrite S_1.png
batch: would overwrite S_2.png
batch: would overwrite S_3.png" ] || fail "overwrite: $out"
[ "$(stat -c %Y "$folder/S_2.png")" = "$(date -d '2000-01-01' +%s)" ] || fail "S_2.png was rewritten"

# A damaged item fails, is counted and kept; the others go with Auto Remove, the set stays.
printf 'damaged' >"$folder/S.bc2"
if out=$("$bench" batch run "$folder" --type jpg --auto-remove); then fail "a failed run exited 0"; fi
[ "$(printf '%s\n' "$out" | sed -n 2p | cut -d' ' -f1-3)" = "2 S.bc2 failed" ] || fail "damaged: $out"
[ "$(printf '%s\n' "$out" | tail -n 1)" = "batch: 2 done, 1 failed" ] || fail "damaged: $out"
[ "$(cd "$folder" && ls S.b* S.krv | tr '\n' ' ')" = "S.batch S.bc2 S.krv " ] || fail "auto remove: $(ls "$folder")"

# A pseudo-HDR set carries its 8-bit pixels.
"$bench" batch new "$folder" P "$work/t1.png" --pseudo
[ "$(int32 "$folder/P.batch" 0)" = 1 ] || fail "pseudo mode"
header=$((4 + 1 + ${#folder} + 3 + 12))
[ "$(int32 "$folder/P.batch" $((header - 12))) $(int32 "$folder/P.batch" $((header - 8))) $(int32 "$folder/P.batch" $((header - 4)))" = "64 48 0" ] ||
  fail "pseudo size"
[ "$(stat -c %s "$folder/P.batch")" = $((header + 64 * 48 * 3)) ] || fail "pseudo pixels"
[ ! -e "$folder/P.krv" ] || fail "a pseudo set wrote a .krv"
# A new set never replaces a set file the user may not write, nor goes through a link; the old
# set and its items stay as they were.
chmod 0444 "$folder/P.batch"
before=$(cksum <"$folder/P.batch")
if "$bench" batch new "$folder" P "$work/t1.png" --pseudo 2>/dev/null; then fail "replaced a read-only set"; fi
[ "$(cksum <"$folder/P.batch")" = "$before" ] || fail "the read-only set changed"
chmod 0644 "$folder/P.batch"
printf 'outside' >"$work/outside"
ln -s "$work/outside" "$folder/L.krv"
if "$bench" batch new "$folder" L "$work/scene.hdr" 2>/dev/null; then fail "wrote through a link"; fi
[ "$(cat "$work/outside")" = outside ] && [ -L "$folder/L.krv" ] && [ ! -e "$folder/L.batch" ] || fail "link: $(ls -l "$folder")"
echo "batch: ok"
