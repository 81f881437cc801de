#!/usr/bin/env bash
# Renders the window icon's PNGs from assets/icons/payout-rate.svg: 16, 32 and 48 pixels, each
# as 32-bit RGBA and as an 8-bit palette image with on/off transparency (what a 256-colour icon
# image can hold). The output carries no time stamps or other metadata, so that a rerun gives
# the same bytes and the checked-in files change only when the artwork does.
#   tools/gen_icons.sh [OUTPUT_DIR]      (default: assets/icons next to the SVG)
# Needs rsvg-convert (librsvg2-bin) and ImageMagick's convert (imagemagick).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
src="$here/assets/icons/payout-rate.svg"
small_css="$here/assets/icons/payout-rate-16.css"
out=${1:-"$here/assets/icons"}
mkdir -p "$out"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# No chunk that changes from run to run or machine to machine.
png_opts=(-strip -define "png:exclude-chunks=date,time,tIME,tEXt,zTXt,iTXt")

for size in 16 32 48; do
  style=()
  if [[ $size == 16 ]]; then style=(-s "$small_css"); fi
  rsvg-convert "${style[@]}" -w "$size" -h "$size" "$src" -o "$tmp/raw.png"

  convert "$tmp/raw.png" "${png_opts[@]}" PNG32:"$out/payout-rate-$size.png"

  # Palette: alpha cut at half, then at most 255 colours plus the transparent entry; no
  # dithering, which only speckles an image this small.
  convert "$tmp/raw.png" -channel A -threshold 50% +channel +dither -colors 255 \
    -define png:bit-depth=8 "${png_opts[@]}" PNG8:"$out/payout-rate-$size-8bit.png"
done

# The web app's maskable icon: the artwork inside the middle 80 % that every mask keeps, on the
# calculator page's blue.
rsvg-convert -w 288 -h 288 "$src" -o "$tmp/maskable.png"
convert -size 512x512 xc:'#3a6ea5' "$tmp/maskable.png" -gravity center -composite \
  "${png_opts[@]}" PNG32:"$out/payout-rate-maskable-512.png"
