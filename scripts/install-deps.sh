#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need.
# Safe to run again: apt-get skips what is already installed.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # image codecs and metadata
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libtiff-dev libraw-dev libexiv2-dev
  libgraphicsmagick1-dev libfreetype-dev libfontconfig-dev
  # the Ghostscript fonts GraphicsMagick draws a metafile's text with (a recommendation of its own)
  fonts-urw-base35
  # user interface
  qt6-base-dev qt6-base-dev-tools libgl-dev libx11-dev fonts-liberation
  xvfb xauth xdotool
  # interoperability checks of the picture formats
  imagemagick
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${packages[@]}"
fi

# GraphicsMagick's type map names the Ghostscript fonts by their old file names
# (.../gsfonts/n019003l.pfb); Debian 12 ships them under new ones, so a metafile with text would be
# refused. Each old name the map uses becomes a link to the file Ghostscript's own font map gives
# for the same font; names already there are left alone.
ghostscript_font_links() {
  local type_map fontmap
  type_map=$(find /usr/lib -maxdepth 3 -path "/usr/lib/GraphicsMagick-*/config/type-ghostscript.mgk" 2>/dev/null | head -n 1)
  fontmap=/etc/ghostscript/fontmap.d/10fonts-urw-base35.conf
  { [ -n "$type_map" ] && [ -f "$fontmap" ]; } || return 0
  awk '
    FNR == NR {  # the font map: "/Name (file) ;" or "/Alias /Name ;"
      name = substr($1, 2); value = $2
      if (value ~ /^\(/) file[name] = substr(value, 2, length(value) - 2); else alias[name] = substr(value, 2)
      next
    }
    match($0, /(^|[ \t])name="[^"]*"/) { font = $0; sub(/.*name="/, "", font); sub(/".*/, "", font) }
    match($0, /(metrics|glyphs)="[^"]*"/) {
      split(substr($0, RSTART, RLENGTH), kv, "=\""); wanted = substr(kv[2], 1, length(kv[2]) - 1)
      target = (font in file) ? file[font] : ((font in alias) && (alias[font] in file)) ? file[alias[font]] : ""
      if (target == "") next
      if (kv[1] == "metrics") sub(/\.t1$/, ".afm", target)
      print wanted, target
    }' "$fontmap" "$type_map"
}

ghostscript_font_links | while read -r wanted target; do
  if [ ! -e "$wanted" ] && [ -e "$target" ]; then
    "${sudo_cmd[@]}" mkdir -p "$(dirname "$wanted")"
    "${sudo_cmd[@]}" ln -sfn "$target" "$wanted"
  fi
done
