#!/usr/bin/env bash
# Side by side, whole commands on the same 24-megapixel file: the Photographic method (4)
# against the multi-scale photographic operators of pfstmo and luminance-hdr-cli. Needs a
# built tree (BUILD, default build/) and the Debian packages pfstools, pfstmo and luminance-hdr
# (each peer is measured only when installed). IN=file.hdr replaces the synthetic scene.
source "$(dirname "$0")/tonemap-common.sh"

contender "halvora 4 (jpeg)" "\"$bench\" tonemap \"\$in\" \"\$work/halvora.jpg\" --method 4"
if command -v pfstmo_reinhard02 >/dev/null; then
  contender "pfstmo_reinhard02 (png)" "pfsin \"\$in\" | pfstmo_reinhard02 --scales | pfsout \"\$work/pfs.png\""
fi
if command -v luminance-hdr-cli >/dev/null; then
  contender "luminance-hdr r02 (jpg)" \
    "luminance-hdr-cli -l \"\$in\" --tmo reinhard02 --tmoR02Scales true -o \"\$work/lhdr.jpg\""
fi
compare
