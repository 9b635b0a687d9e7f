# Sourced by the tonemap-*.sh comparisons: a 24-megapixel scene (or IN=file.hdr), a timer for
# whole commands, and rounds that alternate the contenders so that a change in the machine's
# load hits them all alike. Each contender is timed ROUNDS times (default 3); the median counts.
set -euo pipefail
cd "$(dirname "$0")/../.."
bench=$(realpath "${BUILD:-build}/bench/halvora-bench")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rounds=${ROUNDS:-3}
# OpenMP peers would otherwise spin on cores the others need.
export OMP_WAIT_POLICY=passive
export QT_QPA_PLATFORM=offscreen

if [ -n "${IN:-}" ]; then
  in=$(realpath "$IN")
else
  in=$work/in.hdr
  "$bench" synth "$in" 6000 4000 >/dev/null
fi

names=()
commands=()
# contender NAME 'COMMAND' (run with bash -c; $in and $work are set)
contender() { names+=("$1"); commands+=("$2"); }

seconds() {
  local start end
  start=$(date +%s%N)
  if ! bash -c "set -o pipefail; $1" >"$work/log" 2>&1; then
    echo "failed: $1" >&2
    tail -5 "$work/log" >&2
    echo 0
    return
  fi
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.2f\n", ns / 1e9 }'
}

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

compare() {
  echo "input: $in; load before: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
  declare -A times
  for round in $(seq "$rounds"); do
    for i in "${!names[@]}"; do
      times[$i]="${times[$i]:-} $(in=$in work=$work seconds "${commands[$i]}")"
    done
  done
  for i in "${!names[@]}"; do
    # shellcheck disable=SC2086
    printf '%-26s median %6.2f s   (runs:%s)\n' "${names[$i]}" "$(median ${times[$i]})" "${times[$i]}"
  done
  echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
}
