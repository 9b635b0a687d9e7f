#!/usr/bin/env bash
# Reads every file in FOLDER (written by make-attack-files.py) as a user's open would:
# `halvora-bench convert F OUT.png`, `rgbe F OUT.hdr` for .hdr/.krv, or `raw F OUT.tif` for camera
# RAW files (.dng), and prints per file its
# CPU (user + sys), peak memory and answer (the command's exit code and last line). A file
# still running after LIMIT seconds (default 120) is stopped and said so. BUILD (default build/)
# names the tree.
set -uo pipefail
cd "$(dirname "$0")/../.."
bench=$(realpath "${BUILD:-build}/bench/halvora-bench")
folder=${1:?usage: attack-readers.sh FOLDER [FILE...]}
shift
limit=${LIMIT:-120}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
printf '%-34s %7s %8s  %s\n' file cpu_s peak_mb answer
files=("$@")
[ ${#files[@]} -gt 0 ] || mapfile -t files < <(ls "$folder")
for name in "${files[@]}"; do
  file=$folder/$name
  case "$name" in
    *.hdr|*.krv) command=(rgbe "$file" "$out/out.hdr") ;;
    *.dng) command=(raw "$file" "$out/out.tif") ;;
    *) command=(convert "$file" "$out/out.png") ;;
  esac
  /usr/bin/time -o "$out/time" -f '%U %S %M' timeout "$limit" "$bench" "${command[@]}" \
    >"$out/stdout" 2>"$out/stderr" </dev/null
  code=$?
  if [ $code -eq 0 ]; then answer=$(tail -n 1 "$out/stdout" | cut -c1-70); else answer=$(tail -n 1 "$out/stderr" | cut -c1-70); fi
  [ $code -eq 124 ] && answer="still running after ${limit}s"
  if [ -s "$out/time" ] && awk 'NF == 3 && $1 ~ /^[0-9.]+$/ { ok = 1 } END { exit !ok }' "$out/time"; then
    read -r cpu mb <<<"$(awk 'NF == 3 { printf "%.2f %.0f\n", $1 + $2, $3 / 1024 }' "$out/time")"
  else
    cpu=- mb=-
  fi
  printf '%-34s %7s %8s  %s: %s\n' "$name" "$cpu" "$mb" "$code" "$answer"
  rm -f "$out/out.png" "$out/out.hdr" "$out/out.tif" "$out/time"
done
