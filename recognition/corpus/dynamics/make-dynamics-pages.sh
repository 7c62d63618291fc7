#!/bin/sh
# Makes the dynamics pages of the recognition corpus from the two sources
# beside this script: each engraved by LilyPond at 300 dpi at staff sizes 20
# and 16, turned into black and white Group 4 TIFF (clean), and the size-20
# engraving once more as a scan-like copy (turned by 0.4 degrees, faint
# Gaussian noise of a fixed seed, blurred, threshold 50 %). Needs lilypond
# and imagemagick (Debian). CI never runs this; the pages are committed.
#   recognition/corpus/dynamics/make-dynamics-pages.sh
# The pages are marked in pixels per inch (-units PixelsPerInch): without it
# convert keeps the unit of its input (centimetres for a PNG of LilyPond or
# Ghostscript, none for a PGM), and a 300-dpi page would say 300 pixels per
# centimetre, or 300 in no unit.
# The committed pages were made so once; their unit was set to inch in place
# since (the pixels and every other tag as they were made).
set -e
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for source in dynamics-and-pedals pedal-lines; do
  for size in 20 16; do
    sed "s/staff-size 20/staff-size $size/" "$here/$source.ly" > "$work/$source-$size.ly"
    (cd "$work" && lilypond -dresolution=300 --png -o "$source-$size" "$source-$size.ly" > /dev/null 2>&1)
  done
  convert "$work/$source-20.png" -threshold 50% -compress Group4 -units PixelsPerInch -density 300 "$here/$source-clean.tif"
  convert "$work/$source-16.png" -threshold 50% -compress Group4 -units PixelsPerInch -density 300 "$here/$source-small.tif"
  convert "$work/$source-20.png" -seed 91 -background white -rotate 0.4 -attenuate 0.4 +noise Gaussian \
    -blur 0x0.6 -threshold 50% -gravity center -extent 2480x3508 +repage -compress Group4 -units PixelsPerInch -density 300 \
    "$here/$source-noise.tif"
done
