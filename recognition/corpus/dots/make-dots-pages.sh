#!/bin/sh
# Makes the dot pages of the recognition corpus from dots.ly: engraved by
# LilyPond at staff size 20 at 300 dpi (clean, and one scan-like copy turned
# by 0.5 degrees with faint Gaussian noise of a fixed seed, blurred) and at
# 200 dpi (clean), as black and white Group 4 TIFF. CI never runs this; the
# pages are committed.
#   recognition/corpus/dots/make-dots-pages.sh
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
lilypond -dresolution=300 --png -o "$work/dots" "$here/dots.ly"
convert "$work/dots.png" -threshold 50% -compress Group4 -units PixelsPerInch -density 300 "$here/dots-clean.tif"
convert "$work/dots.png" -seed 73 -background white -rotate 0.5 -attenuate 0.4 +noise Gaussian -blur 0x0.6 \
  -threshold 50% -gravity center -extent 2480x3508 +repage -compress Group4 -units PixelsPerInch -density 300 "$here/dots-noise.tif"
lilypond -dresolution=200 --png -o "$work/dots-200" "$here/dots.ly"
convert "$work/dots-200.png" -threshold 50% -compress Group4 -units PixelsPerInch -density 200 "$here/dots-200dpi.tif"
