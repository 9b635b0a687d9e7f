#!/usr/bin/env bash
# Speed beside other programs, as users run the program: no OMP_WAIT_POLICY unless a row says so.
#   1. four tone maps of a 1500 x 1000 picture at once against one alone, every method;
#   2. a 24-megapixel tone map (method 0) and resize (to 218 x 145) beside `nproc` busy
#      processes: the program as it starts, the OpenMP runtime left at its default waiting, left
#      at passive waiting, and on one thread;
#   3. the 24-megapixel tone map per method with nothing else running (best on a quiet machine):
#      the whole run, and the render alone as the bench reports it (without the process start).
# BUILD (default build/) names the tree; BASE=path/to/another/halvora-bench puts that build's
# figures beside ours in parts 1 and 3 (an older commit, say). ROUNDS (default 3) runs each
# figure that many times, alternating the contenders; the median counts. LIMIT (default 120 s)
# stops any one command: a stopped or failed run prints as "LIMIT+".
set -euo pipefail
cd "$(dirname "$0")/../.."
bench=$(realpath "${BUILD:-build}/bench/halvora-bench")
base=${BASE:+$(realpath "$BASE")}
rounds=${ROUNDS:-3}
limit=${LIMIT:-120}
methods=(0 1 2 3 4 5 -1)
work=$(mktemp -d)
busy=()
stop_busy() { for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done; busy=(); }
trap 'stop_busy; rm -rf "$work"' EXIT
unset OMP_WAIT_POLICY GOMP_SPINCOUNT OMP_NUM_THREADS HALVORA_KEEP_RUNTIME_WAITING

"$bench" synth "$work/small.hdr" 1500 1000 >/dev/null
"$bench" synth "$work/big.hdr" 6000 4000 >/dev/null

# seconds ENV... -- COMMAND...: wall time of one run; ">LIMIT" when stopped or failed.
seconds() {
  local environment=()
  while [ "$1" != "--" ]; do environment+=("$1"); shift; done
  shift
  local start end
  start=$(date +%s%N)
  if ! env "${environment[@]}" timeout "$limit" "$@" >/dev/null 2>&1; then
    echo "${limit}+"
    return
  fi
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.2f\n", ns / 1e9 }'
}

# four_at_once BENCH METHOD: four tone maps of the small picture at once, the wall time until the
# last ends.
four_at_once() {
  local start end failed=0 pids=()
  start=$(date +%s%N)
  for i in 1 2 3 4; do
    timeout "$limit" "$1" tonemap "$work/small.hdr" "$work/four$i.jpg" --method "$2" >/dev/null 2>&1 & pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  end=$(date +%s%N)
  if [ "$failed" = 1 ]; then echo "${limit}+"; return; fi
  awk -v ns=$((end - start)) 'BEGIN { printf "%.2f\n", ns / 1e9 }'
}

# whole_and_render BENCH METHOD: "WHOLE RENDER" seconds of one 24 MP tone map.
whole_and_render() {
  local start end log
  log="$work/render.log"
  start=$(date +%s%N)
  if ! timeout "$limit" "$1" tonemap "$work/big.hdr" "$work/big.jpg" --method "$2" >/dev/null 2>"$log"; then
    echo "${limit}+ ${limit}+"
    return
  fi
  end=$(date +%s%N)
  awk -v ns=$((end - start)) '/render [0-9]+ ms/ { for (i = 1; i <= NF; ++i) if ($i == "render") ms = $(i + 1) }
    END { printf "%.2f %.2f\n", ns / 1e9, ms / 1e3 }' "$log"
}

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# ratio A B [DECIMALS]: A / B as "1.5x".
ratio() { awk -v a="${1%+}" -v b="${2%+}" -v d="${3:-1}" 'BEGIN { if (b > 0) printf "%.*fx", d, a / b; else print "-" }'; }

builds=("$bench")
labels=(ours)
if [ -n "$base" ]; then builds+=("$base"); labels+=(base); fi

echo "$(nproc) cores; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "1. four tone maps of 1500 x 1000 at once against one alone (median of $rounds)"
printf '%-8s' method
for label in "${labels[@]}"; do printf '  %-8s %-8s %-6s' "$label:1" "$label:4" ratio; done
echo
for method in "${methods[@]}"; do
  printf '%-8s' "$method"
  declare -A one=() four=()
  for _ in $(seq "$rounds"); do
    for b in "${!builds[@]}"; do
      one[$b]+=" $(seconds -- "${builds[$b]}" tonemap "$work/small.hdr" "$work/one.jpg" --method "$method")"
      four[$b]+=" $(four_at_once "${builds[$b]}" "$method")"
    done
  done
  for b in "${!builds[@]}"; do
    # shellcheck disable=SC2086
    a=$(median ${one[$b]}); c=$(median ${four[$b]})
    printf '  %-8s %-8s %-6s' "$a" "$c" "$(ratio "$c" "$a")"
  done
  echo
done

echo
echo "2. 24 MP beside $(nproc) busy processes (median of $rounds)"
for _ in $(seq "$(nproc)"); do (while :; do :; done) & busy+=($!); done
sleep 1
variants=("as it starts" "runtime default" "passive waiting" "one thread")
environments=("X=1" "HALVORA_KEEP_RUNTIME_WAITING=1" "HALVORA_KEEP_RUNTIME_WAITING=1 OMP_WAIT_POLICY=passive"
              "OMP_NUM_THREADS=1")
printf '%-18s %-14s %-14s\n' waiting "tone map m0" "resize"
for i in "${!variants[@]}"; do
  read -r -a environment <<<"${environments[$i]}"
  tone=() size=()
  for _ in $(seq "$rounds"); do
    tone+=("$(seconds "${environment[@]}" -- "$bench" tonemap "$work/big.hdr" "$work/big.jpg" --method 0)")
    size+=("$(seconds "${environment[@]}" -- "$bench" resize "$work/big.hdr" "$work/small-out.hdr" 218 145)")
  done
  printf '%-18s %-14s %-14s\n' "${variants[$i]}" "$(median "${tone[@]}")" "$(median "${size[@]}")"
done
stop_busy

echo
echo "3. 24 MP tone map per method, nothing else running (median of $rounds): whole run / render"
printf '%-8s' method
for label in "${labels[@]}"; do printf '  %-12s' "$label"; done
[ -n "$base" ] && printf '  ours/base'
echo
for method in "${methods[@]}"; do
  printf '%-8s' "$method"
  declare -A wholes=() renders=()
  for _ in $(seq "$rounds"); do
    for b in "${!builds[@]}"; do
      read -r whole render <<<"$(whole_and_render "${builds[$b]}" "$method")"
      wholes[$b]+=" $whole"
      renders[$b]+=" $render"
    done
  done
  figures=()
  for b in "${!builds[@]}"; do
    # shellcheck disable=SC2086
    figures+=("$(median ${wholes[$b]})" "$(median ${renders[$b]})")
    printf '  %-12s' "${figures[-2]} / ${figures[-1]}"
  done
  [ -n "$base" ] && printf '  %s / %s' "$(ratio "${figures[0]}" "${figures[2]}" 2)" "$(ratio "${figures[1]}" "${figures[3]}" 2)"
  echo
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
