#!/usr/bin/env bash
# Reads every file in FOLDER (written by make-attack-files.py) as a user's open would:
# `halvora-bench convert F OUT.png`, `rgbe F OUT.hdr` for .hdr/.krv, or `raw F OUT.tif` for camera
# RAW files (.dng), and prints per file its CPU (user + sys) and peak memory, counting every
# process the command starts (the reader processes too: see tree-cost.py), the bounds the file
# must keep, whether it kept them, and its answer (the command's exit code and last line).
#
# The bounds follow the picture the file's header claims (claimed-size.py), or the one delivered
# when that is larger (pixels that are not square are stretched): 2 s of CPU, or for a picture
# over 4 MP three times a plain uncompressed TIFF's read of as many pixels (to PNG, as the files
# are), measured in this run on 4096 x 4096 and PLAIN x PLAIN pictures (default 10000) and drawn
# as a line through both; memory 1.5 times the 24-bit picture + 200 MB. A file still running
# after LIMIT seconds (default 120) is stopped and said so. BUSY=N runs N busy processes beside
# the whole run (the plain TIFFs too). BUILD (default build/) names the tree.
set -uo pipefail
cd "$(dirname "$0")/../.."
here=bench/compare
bench=$(realpath "${BUILD:-build}/bench/halvora-bench")
folder=${1:?usage: attack-readers.sh FOLDER [FILE...]}
shift
export LIMIT=${LIMIT:-120}
plain=${PLAIN:-10000}
out=$(mktemp -d)
busy=()
stop_busy() { for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null; done; busy=(); }
trap 'stop_busy; rm -rf "$out"' EXIT
for _ in $(seq "${BUSY:-0}"); do (while :; do :; done) & busy+=($!); done

# cost OUTPUT COMMAND...: "CPU_S PEAK_MB CODE" of the command's whole process tree.
cost() { python3 "$here/tree-cost.py" --stdout "$out/stdout" --stderr "$out/stderr" "$@"; }

# plain_cost SIDE: "CPU_S PEAK_MB" of converting a plain uncompressed TIFF of SIDE x SIDE to PNG.
plain_cost() {
  "$bench" synth "$out/plain.hdr" "$1" "$1" >/dev/null
  "$bench" tonemap "$out/plain.hdr" "$out/plain.jpg" >/dev/null 2>&1
  "$bench" convert "$out/plain.jpg" "$out/plain.tif" >/dev/null
  rm -f "$out/plain.hdr" "$out/plain.jpg"
  cost "$bench" convert "$out/plain.tif" "$out/out.png" | cut -d' ' -f1,2
  rm -f "$out/plain.tif" "$out/out.png"
}
# A plain read costs a fixed part and a part per pixel: two sizes give both.
read -r small_cpu small_mb <<<"$(plain_cost 4096)"
read -r plain_cpu plain_mb <<<"$(plain_cost "$plain")"
echo "$(nproc) cores, ${BUSY:-0} busy processes; load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "plain uncompressed TIFF to PNG (whole tree): 4096x4096 cpu ${small_cpu} s, peak ${small_mb} MB;" \
  "${plain}x${plain} cpu ${plain_cpu} s, peak ${plain_mb} MB"
printf '%-42s %7s %8s %8s %8s %-4s  %s\n' file cpu_s peak_mb cpu_max mb_max ok answer
files=("$@")
[ ${#files[@]} -gt 0 ] || mapfile -t files < <(ls "$folder")
for name in "${files[@]}"; do
  file=$folder/$name
  case "$name" in
    *.hdr|*.krv) command=(rgbe "$file" "$out/out.hdr") ;;
    *.dng) command=(raw "$file" "$out/out.tif") ;;
    *) command=(convert "$file" "$out/out.png") ;;
  esac
  read -r cpu mb code <<<"$(cost "$bench" "${command[@]}")"
  if [ "$code" -eq 0 ]; then answer=$(tail -n 1 "$out/stdout"); else answer=$(tail -n 1 "$out/stderr"); fi
  answer=${answer//"$file: "/}
  answer=${answer#halvora-bench: }
  answer=${answer:0:60}
  [ "$code" -eq 124 ] && answer="still running after ${LIMIT}s"
  read -r _ width height <<<"$(python3 "$here/claimed-size.py" "$file")"
  # A picture delivered larger than its header says (pixels not square, stretched) is bound by that.
  if [[ "$code" -eq 0 && "$answer" =~ ^convert\ ([0-9]+)x([0-9]+) ]] &&
     (( BASH_REMATCH[1] * BASH_REMATCH[2] > width * height )); then
    width=${BASH_REMATCH[1]} height=${BASH_REMATCH[2]}
  fi
  read -r cpu_max mb_max ok <<<"$(awk -v w="$width" -v h="$height" -v c="$cpu" -v m="$mb" -v code="$code" \
    -v pc="$plain_cpu" -v pp="$plain" -v sc="$small_cpu" 'BEGIN {
      pixels = w * h
      per = (pc - sc) / (pp * pp - 4096 * 4096)
      plain = sc + per * (pixels - 4096 * 4096)
      cmax = pixels > 4e6 ? 3 * plain : 2
      if (cmax < 2) cmax = 2
      mmax = 1.5 * pixels * 3 / 1048576 + 200
      printf "%.2f %.0f %s\n", cmax, mmax, (code != 124 && c <= cmax && m <= mmax) ? "pass" : "FAIL" }')"
  printf '%-42s %7s %8s %8s %8s %-4s  %s: %s\n' "$name" "$cpu" "$mb" "$cpu_max" "$mb_max" "$ok" "$code" "$answer"
  rm -f "$out/out.png" "$out/out.hdr" "$out/out.tif"
done
