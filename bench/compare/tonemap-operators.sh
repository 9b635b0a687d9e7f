#!/usr/bin/env bash
# Side by side, whole commands (read, render, write) on the same 24-megapixel file: method 3
# (Auto-Adaptive, histogram adjustment) against the peers' drago03 operator, the local methods
# 5 (Human Eye), 1 (Ultra-Contrast) and 2 (Smooth Compressor) against the peers' durand02.
# Needs a built tree (BUILD, default build/) and the Debian packages pfstools, pfstmo and
# luminance-hdr (each peer is measured only when installed; pfstmo_durand02 alone takes
# minutes a round). IN=file.hdr replaces the synthetic scene.
source "$(dirname "$0")/tonemap-common.sh"

have() { command -v "$1" >/dev/null; }
contender "halvora 3 (jpeg)" "\"$bench\" tonemap \"\$in\" \"\$work/h3.jpg\" --method 3"
have pfstmo_drago03 && contender "pfstmo_drago03 (png)" "pfsin \"\$in\" | pfstmo_drago03 | pfsout \"\$work/pd.png\""
have luminance-hdr-cli && contender "luminance-hdr drago (jpg)" "luminance-hdr-cli -l \"\$in\" --tmo drago -o \"\$work/ld.jpg\""
for method in 5 1 2; do
  contender "halvora $method (jpeg)" "\"$bench\" tonemap \"\$in\" \"\$work/h$method.jpg\" --method $method"
done
have pfstmo_durand02 && contender "pfstmo_durand02 (png)" "pfsin \"\$in\" | pfstmo_durand02 | pfsout \"\$work/pu.png\""
have luminance-hdr-cli && contender "luminance-hdr durand (jpg)" "luminance-hdr-cli -l \"\$in\" --tmo durand -o \"\$work/lu.jpg\""
compare
