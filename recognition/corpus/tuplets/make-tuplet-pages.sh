#!/bin/sh
# Makes the tuplet pages of the recognition corpus from triplets.ly (italic numbers, as
# LilyPond prints them) and triplets-upright.ly (upright numbers): engraved
# by LilyPond at 300 dpi, turned into black and white Group 4 TIFF (clean),
# and one scan-like copy (turned by 0.5 degrees, faint Gaussian noise of a
# fixed seed, blurred). CI never runs this; the pages are committed.
#   recognition/corpus/tuplets/make-tuplet-pages.sh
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
for name in triplets triplets-upright; do
  lilypond -dresolution=300 --png -o "$work/$name" "$here/$name.ly"
  convert "$work/$name.png" -threshold 50% -compress Group4 -units PixelsPerInch -density 300 "$here/$name-clean.tif"
  convert "$work/$name.png" -seed 89 -background white -rotate 0.5 -attenuate 0.4 +noise Gaussian -blur 0x0.6 \
    -threshold 50% -gravity center -extent 2480x3508 +repage -compress Group4 -units PixelsPerInch -density 300 "$here/$name-noise.tif"
done
