#!/usr/bin/env bash
# The open dialog's preview flooded with costly files: `halvora-gallery --bench-preview-flood`
# over every shape make-attack-files.py found out of the meter's sight (those in FOLDER), then
# LAST (an ordinary picture), quietly and beside BUSY busy processes (default nproc). Prints the
# hook's line for each, ROUNDS times (default 3). Runs on the offscreen platform unless DISPLAY
# or QT_QPA_PLATFORM is set. BUILD (default build/) names the tree.
set -uo pipefail
cd "$(dirname "$0")/../.."
gallery=$(realpath "${BUILD:-build}/tests/gallery/halvora-gallery")
folder=${1:?usage: flood-previews.sh FOLDER LAST}
last=${2:?usage: flood-previews.sh FOLDER LAST}
rounds=${ROUNDS:-3}
[ -n "${DISPLAY:-}${QT_QPA_PLATFORM:-}" ] || export QT_QPA_PLATFORM=offscreen
busy=()
stop_busy() { for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null; done; busy=(); }
trap stop_busy EXIT

files=()
while read -r name; do
  [ -f "$folder/$name" ] && files+=("$(realpath "$folder/$name")")
done < <(python3 bench/compare/make-attack-files.py --found)

flood() {
  local i
  for i in $(seq "$rounds"); do
    printf '%-8s ' "$1"
    timeout 300 "$gallery" --bench-preview-flood "${files[@]}" "$(realpath "$last")" 2>/dev/null | grep '^flood' ||
      echo "no answer"
  done
}
echo "$(nproc) cores; load $(cut -d' ' -f1-3 /proc/loadavg); ${#files[@]} files, then $last"
flood quiet
for _ in $(seq "${BUSY:-$(nproc)}"); do (while :; do :; done) & busy+=($!); done
flood busy
