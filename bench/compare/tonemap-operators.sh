#!/usr/bin/env bash
# Side by side: whole tone-mapping commands (read, render, write) on one 24-megapixel
# Radiance file. halvora-bench's histogram-adjustment method 3 (Auto-Adaptive) is set against
# the peers' drago03 operator, its local methods 5 (Human Eye), 1 (Ultra-Contrast) and
# 2 (Smooth Compressor) against the peers' durand02. Every round runs each command once in
# turn, so a change in the machine's load falls on all of them alike; the report gives the
# median of RUNS rounds (default 3) and the load average before and after. The peers are the
# Debian packages pfstools, pfstmo and luminance-hdr, measured only when installed
# (pfstmo_durand02 alone takes minutes a round).
# Needs a built tree (BUILD, default build/); IN names an existing .hdr to use instead of a
# synthetic scene.
set -euo pipefail
cd "$(dirname "$0")/../.."
bench=${BUILD:-build}/bench/halvora-bench
runs=${RUNS:-3}
export OMP_WAIT_POLICY=passive
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
in=${IN:-$work/in.hdr}
[ -n "${IN:-}" ] || "$bench" synth "$in" 6000 4000

names=()
declare -A commands
add() { names+=("$1"); commands[$1]=$2; }
have() { command -v "$1" >/dev/null; }

add halvora-3 "'$bench' tonemap '$in' '$work/h3.jpg' --method 3"
have pfstmo_drago03 && add pfs-drago "pfsin '$in' | pfstmo_drago03 | pfsout '$work/pd.png'"
have luminance-hdr-cli && add lum-drago "luminance-hdr-cli -l '$in' --tmo drago -o '$work/ld.jpg'"
for method in 5 1 2; do add "halvora-$method" "'$bench' tonemap '$in' '$work/h$method.jpg' --method $method"; done
have pfstmo_durand02 && add pfs-durand "pfsin '$in' | pfstmo_durand02 | pfsout '$work/pu.png'"
have luminance-hdr-cli && add lum-durand "luminance-hdr-cli -l '$in' --tmo durand -o '$work/lu.jpg'"

seconds() {
  local start end
  start=$(date +%s.%N)
  if ! bash -c "set -o pipefail; $1" >/dev/null 2>&1; then
    echo "failed: $1" >&2
    exit 1
  fi
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores, $runs rounds"
for ((round = 1; round <= runs; ++round)); do
  for name in "${names[@]}"; do seconds "${commands[$name]}" >>"$work/$name.times"; done
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"

declare -A median
for name in "${names[@]}"; do
  median[$name]=$(sort -n "$work/$name.times" | sed -n "$(((runs + 1) / 2))p")
  printf '%-12s median %7.2f s   (runs:%s)\n' "$name" "${median[$name]}" "$(sort -n "$work/$name.times" | xargs printf ' %.2f')"
done

# The faster of the peers present for one operator class, or nothing.
best_peer() {
  local best=""
  for name in "$@"; do
    [ -n "${median[$name]:-}" ] || continue
    if [ -z "$best" ] || (($(echo "${median[$name]} < $best" | bc))); then best=${median[$name]}; fi
  done
  echo "$best"
}

verdict() {
  local method=$1 peer=$2
  [ -n "$peer" ] || { echo "halvora-$method: no peer installed"; return; }
  local mine=${median[halvora-$method]}
  if (($(echo "$mine < $peer" | bc))); then printf 'halvora-%s %.2f s < %.2f s: faster\n' "$method" "$mine" "$peer"
  else printf 'halvora-%s %.2f s >= %.2f s: NOT faster\n' "$method" "$mine" "$peer"; fi
}

drago=$(best_peer pfs-drago lum-drago)
durand=$(best_peer pfs-durand lum-durand)
verdict 3 "$drago"
for method in 5 1 2; do verdict "$method" "$durand"; done
