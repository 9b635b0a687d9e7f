#!/usr/bin/env bash
# Checks that every source folder includes only folders of lower layers (or itself):
#
#   platform/base < platform/kit, platform/archive < image < tonemap/engine
#     < create/core, tonemap/batch, tonemap/dialogcore
#     < platform/qt < res < ui < create/dialog < tonemap/dialog < app
#
# Folders on one layer do not include each other. bench/, fuzz/ and tests/ may include
# anything. Prints each upward include as "file:line: includes folder (layer above)" and
# exits 1 when there is one.
#
#   scripts/check-layers.sh [ROOT]   check the tree at ROOT (default: this checkout)
#   scripts/check-layers.sh --self-test
#                                    plants an upward include (image/ including
#                                    tonemap/engine/) in a scratch tree and shows that the
#                                    check fails on it and passes without it
set -euo pipefail

# One line per layer, lowest first.
layers='platform/base
platform/kit platform/archive
image
tonemap/engine
create/core tonemap/batch tonemap/dialogcore
platform/qt
res
ui
create/dialog
tonemap/dialog
app'

# Reads "file:line:#include ..." lines; prints every upward include and fails if there is one.
find_upward() {
  awk -v layers="$layers" '
    BEGIN {
      n = split(layers, rows, "\n")
      for (i = 1; i <= n; ++i) {
        m = split(rows[i], names, " ")
        for (j = 1; j <= m; ++j) layer[names[j]] = i
      }
    }
    # The known folder a path lies in (longest prefix), or "".
    function folder(path,   f, best) {
      best = ""
      for (f in layer)
        if ((path == f || index(path, f "/") == 1) && length(f) > length(best)) best = f
      return best
    }
    {
      file = $0; sub(/:.*/, "", file)
      rest = substr($0, length(file) + 2)
      line = rest; sub(/:.*/, "", line)
      if (!match(rest, /"[^"]*"/)) next
      target = substr(rest, RSTART + 1, RLENGTH - 2)
      from = folder(file); to = folder(target)
      if (from == "" || to == "" || from == to) next
      if (layer[to] >= layer[from]) {
        printf "%s:%s: includes %s (layer above %s)\n", file, line, to, from
        bad = 1
      }
    }
    END { exit bad }'
}

check() {
  (
    cd "$1"
    local dirs=()
    for dir in platform image tonemap create res ui app; do [ -d "$dir" ] && dirs+=("$dir"); done
    find "${dirs[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) |
      sort | xargs -r grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' | find_upward
  )
}

self_test() {
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  mkdir -p "$scratch/image" "$scratch/tonemap/engine" "$scratch/bench"
  printf '#include "image/Low.h"\n' >"$scratch/tonemap/engine/High.h"
  printf '#include "tonemap/engine/High.h"\n' >"$scratch/bench/Bench.cpp"
  printf '#pragma once\n' >"$scratch/image/Low.h"
  if ! (check "$scratch" >/dev/null); then
    echo "self-test: a clean tree failed" >&2
    return 1
  fi
  printf '#include "tonemap/engine/High.h"\n' >>"$scratch/image/Low.h"
  if (check "$scratch"); then
    echo "self-test: the planted upward include was not found" >&2
    return 1
  fi
  echo "self-test: the planted upward include is reported"
}

case "${1:-}" in
--self-test) self_test ;;
"") check "$(cd "$(dirname "$0")/.." && pwd)" && echo "layers: no upward include" ;;
*) check "$1" && echo "layers: no upward include" ;;
esac
