#!/usr/bin/env bash
# Side by side, whole commands on the same 24-megapixel file: the gradient-domain method (-1)
# against the FFT-based gradient-domain operators of pfstmo and luminance-hdr-cli. Needs a
# built tree (BUILD, default build/) and the Debian packages pfstools, pfstmo and luminance-hdr
# (each peer is measured only when installed). IN=file.hdr replaces the synthetic scene.
source "$(dirname "$0")/tonemap-common.sh"

contender "halvora -1 (jpeg)" "\"$bench\" tonemap \"\$in\" \"\$work/halvora.jpg\" --method -1"
if command -v pfstmo_fattal02 >/dev/null; then
  contender "pfstmo_fattal02 (png)" "pfsin \"\$in\" | pfstmo_fattal02 | pfsout \"\$work/pfs.png\""
fi
if command -v luminance-hdr-cli >/dev/null; then
  contender "luminance-hdr fattal (jpg)" "luminance-hdr-cli -l \"\$in\" --tmo fattal -o \"\$work/lhdr.jpg\""
fi
compare
