#!/bin/sh
# Writes the pixel references the PNG decoder tests compare against: one binary
# PPM (P6, 8 bits per channel) per PngSuite image that is meant to decode, i.e.
# every file whose name does not start with "x".
#
# ImageMagick makes them so the references do not come from our own decoder.
# What the options are for:
#   -set colorspace sRGB  ImageMagick reads a file with gAMA 1.0 (and some 16-bit
#                       grey ones) as linear RGB/grey and converts it to sRGB on
#                       output, i.e. it gamma-corrects. Relabelling the image as
#                       sRGB, without touching the samples, keeps the stored
#                       values. Without this about 60 files (g10*, g25*, bas*,
#                       ...) came out brightened.
#   +profile '*'        no colour profile can reach the output.
#   -alpha off          drop the alpha channel without compositing: transparent
#                       pixels keep their own RGB, palette+tRNS keeps the palette
#                       colour. This is what the decoder does.
#   -fx ... -depth 8    16-bit samples must become round(v * 255 / 65535), the
#                       rounding of libpng's png_set_scale_16, which the decoder
#                       uses. ImageMagick 6 (Q16, no HDRI) truncates when it
#                       reduces depth, giving floor(v / 257): 25 of the 16-bit
#                       files were one step darker in places. The -fx step
#                       rounds to the nearest 8-bit level first, so -depth 8 is
#                       exact whatever rounding the installed version uses.
#                       8-bit and smaller samples pass through unchanged.
#   ppm:                always P6, also for greyscale images.
# ImageMagick keeps gAMA, cHRM and sRGB as metadata otherwise. The output was
# checked byte for byte against an independent zlib-based reader (filters,
# Adam7, palette, 1/2/4/16-bit samples, alpha dropped) for all 161 files.
#
# Run from anywhere; needs ImageMagick 6 or 7 (convert or magick).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
src="$root/tests/data/pngsuite/png"
dst="$root/tests/data/pngsuite-ref"

if command -v magick >/dev/null 2>&1; then
  im="magick"
elif command -v convert >/dev/null 2>&1; then
  im="convert"
else
  echo "make_png_references: ImageMagick (convert or magick) is needed" >&2
  exit 1
fi

mkdir -p "$dst"
rm -f "$dst"/*.ppm
count=0
for f in "$src"/*.png; do
  name=$(basename "$f" .png)
  case "$name" in
    x*) continue ;;  # deliberately corrupt: no reference, they must be refused
  esac
  $im "$f" -set colorspace sRGB +profile '*' -alpha off -fx 'floor(u*255+0.5)/255' -depth 8 "ppm:$dst/$name.ppm"
  count=$((count + 1))
done
echo "wrote $count references to $dst"
