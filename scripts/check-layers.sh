#!/usr/bin/env bash
# Checks the layering of the source folders:
#
#   platform/base < platform/kit, platform/archive < image < tonemap/engine
#     < create/core, tonemap/batch, tonemap/dialogcore
#     < platform/qt < res < ui < create/dialog < tonemap/dialog < app
#
# - every folder includes only folders of lower layers (or itself); folders on one layer do
#   not include each other;
# - every source file lies in a folder of the table (or below one): a new folder is added to
#   the table before it holds code. bench/, fuzz/ and tests/ may include anything and are not
#   checked, nor are hidden folders and build trees (folders holding a CMakeCache.txt);
# - every folder's library (its CMakeLists.txt) links, itself, the library of each folder it
#   includes, so no target builds only because another one happens to link what it needs.
# Prints each fault as "file:line: ..." or "folder: ..." and exits 1 when there is one.
#
#   scripts/check-layers.sh [ROOT]   check the tree at ROOT (default: this checkout)
#   scripts/check-layers.sh --self-test
#                                    plants each kind of fault in a scratch tree (an upward
#                                    include, a file in a folder missing from the table, an
#                                    include of a library not linked) and shows that the
#                                    check fails on each and passes without them
set -euo pipefail

# One line per layer, lowest first.
layers='platform/base
platform/kit platform/archive
image
tonemap/engine reader
create/core tonemap/batch tonemap/dialogcore
platform/qt
res
ui
create/dialog
tonemap/dialog
app'

# The table's folders, one a line.
layer_folders() {
  tr ' ' '\n' <<<"$layers"
}

# Every .cpp and .h file of the tree, relative to it, outside the folders left unchecked.
source_files() {
  find . -type d \( -path ./bench -o -path ./fuzz -o -path ./tests -o -name '.?*' -o -exec test -e '{}/CMakeCache.txt' ';' \) \
    -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort
}

# Reads "file:line:#include ..." lines; prints every include of a folder of a higher layer,
# every file outside the table's folders and every include of a library the folder does not
# link (links: "folder target link..." lines in the file named by the links variable).
awk_check='
  BEGIN {
    n = split(layers, rows, "\n")
    for (i = 1; i <= n; ++i) {
      m = split(rows[i], names, " ")
      for (j = 1; j <= m; ++j) layer[names[j]] = i
    }
    while ((getline line < links) > 0) {
      k = split(line, words, " ")
      target[words[1]] = words[2]
      for (j = 3; j <= k; ++j) linked[words[1], words[j]] = 1
    }
  }
  # The table folder a path lies in (longest prefix), or "".
  function folder(path,   f, best) {
    best = ""
    for (f in layer)
      if ((path == f || index(path, f "/") == 1) && length(f) > length(best)) best = f
    return best
  }
  {
    file = $0; sub(/:.*/, "", file)
    from = folder(file)
    if (from == "") {
      if (!(file in unknown)) printf "%s: its folder is not in the layer table\n", file
      unknown[file] = 1; bad = 1
      next
    }
    rest = substr($0, length(file) + 2)
    if (rest == "") next
    line = rest; sub(/:.*/, "", line)
    if (!match(rest, /"[^"]*"/)) next
    to = folder(substr(rest, RSTART + 1, RLENGTH - 2))
    if (to == "" || from == to) next
    if (layer[to] >= layer[from]) {
      printf "%s:%s: includes %s (layer above %s)\n", file, line, to, from
      bad = 1
    } else if ((from in target) && (to in target) && !((from, target[to]) in linked)) {
      printf "%s:%s: includes %s but %s does not link %s\n", file, line, to, target[from], target[to]
      bad = 1
    }
  }
  END { exit bad }'

# "folder target link..." for each table folder with a library: the names in its
# halvora_add_library call and its target_link_libraries calls.
library_links() {
  local dir
  for dir in $(layer_folders); do
    [ -f "$dir/CMakeLists.txt" ] || continue
    tr '\n' ' ' <"$dir/CMakeLists.txt" |
      grep -oE '(halvora_add_library|target_link_libraries)\([^)]*\)' | sed -E 's/\(/ /; s/\)$//' |
      awk -v dir="$dir" '$1 == "halvora_add_library" { name = $2 }
                         { for (i = 2; i <= NF; ++i) all = all " " $i }
                         END { if (name != "") print dir, name all }'
  done
}

check() {
  (
    cd "$1"
    local links
    links=$(mktemp)
    trap 'rm -f "$links"' EXIT
    library_links >"$links"
    local files
    files=$(source_files)
    # Each file once as "file:" (so that every file is placed), then the includes.
    {
      sed 's/$/:/' <<<"$files"
      xargs -r grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' <<<"$files" || true
    } | awk -v layers="$layers" -v links="$links" "$awk_check"
  )
}

# Runs the check on the scratch tree; want is "pass" or the text a failure must print.
expect() {
  local want=$1 what=$2 output
  if output=$(check "$scratch" 2>&1); then
    [ "$want" = pass ] && return 0
    echo "self-test: $what was not found" >&2
    return 1
  fi
  if [ "$want" = pass ]; then
    echo "self-test: a clean tree failed:" >&2
    echo "$output" >&2
    return 1
  fi
  if ! grep -q -- "$want" <<<"$output"; then
    echo "self-test: $what was reported wrongly:" >&2
    echo "$output" >&2
    return 1
  fi
  echo "self-test: $what is reported: $output"
}

self_test() {
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  mkdir -p "$scratch/image" "$scratch/tonemap/engine/kernels" "$scratch/bench" "$scratch/build/image"
  printf 'halvora_add_library(halvora_image)\n' >"$scratch/image/CMakeLists.txt"
  printf 'halvora_add_library(halvora_tonemap_engine SUBDIRS kernels\n  LIBS halvora_image)\n' \
    >"$scratch/tonemap/engine/CMakeLists.txt"
  printf '#pragma once\n' >"$scratch/image/Low.h"
  printf '#include "image/Low.h"\n' >"$scratch/tonemap/engine/High.h"
  printf '#include "image/Low.h"\n' >"$scratch/tonemap/engine/kernels/Kernel.cpp"
  printf '#include "tonemap/engine/High.h"\n' >"$scratch/bench/Bench.cpp"
  printf '#include "tonemap/engine/High.h"\n' >"$scratch/build/image/moc_Low.cpp"
  touch "$scratch/build/CMakeCache.txt"
  expect pass "a clean tree" || return 1

  printf '#include "tonemap/engine/High.h"\n' >>"$scratch/image/Low.h"
  expect "includes tonemap/engine (layer above image)" "the planted upward include" || return 1
  printf '#pragma once\n' >"$scratch/image/Low.h"

  mkdir -p "$scratch/tonemap/extra"
  printf '#include "image/Low.h"\n' >"$scratch/tonemap/extra/Unlisted.cpp"
  expect "tonemap/extra/Unlisted.cpp: its folder is not in the layer table" "a file in an unlisted folder" || return 1
  rm -r "$scratch/tonemap/extra"

  printf 'halvora_add_library(halvora_tonemap_engine SUBDIRS kernels)\n' >"$scratch/tonemap/engine/CMakeLists.txt"
  expect "includes image but halvora_tonemap_engine does not link halvora_image" "an include of a library not linked" ||
    return 1
}

case "${1:-}" in
--self-test) self_test ;;
"") check "$(cd "$(dirname "$0")/.." && pwd)" && echo "layers: no upward include, no unlisted folder, no unlinked library" ;;
*) check "$1" && echo "layers: no upward include, no unlisted folder, no unlinked library" ;;
esac
