#!/usr/bin/env bash
# The reader may link the picture libraries in, while GraphicsMagick, loaded into it, brings shared
# copies of its own: any of their symbols the reader exported would stand in for the shared one in
# GraphicsMagick's calls, two copies of one library sharing a half of each. The reader exports none.
set -euo pipefail
reader=${1:?usage: reader-exports.sh READER}
exports=$(nm -D --defined-only "$reader" | awk '{print $NF}')
[[ -n $exports ]] || { echo "no symbols read from $reader"; exit 1; }
library='^(_?jpeg_|jinit_|jcopy_|jdiv_round_up|jround_up|jzero_far|tj[A-Z]|_?png_|_?TIFF|LogL|LogLuv|uv_|XYZtoRGB24|'
library+='inflate|deflate|compress|uncompress|crc32|adler32|zlib|zError|gz|get_crc_table|'
library+='_ZN6LibRaw|_ZN\w*libraw|libraw_|ZSTD_|ZDICT_|HUF_|FSE_|lzma_|WebP|VP8|jbg_|lerc_|libdeflate_)'
if clashes=$(grep -E "$library" <<<"$exports"); then
  echo "$reader exports picture library symbols:"
  head -20 <<<"$clashes"
  exit 1
fi
echo "$reader exports no picture library symbol ($(wc -l <<<"$exports") exports)"
