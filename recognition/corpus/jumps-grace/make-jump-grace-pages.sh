#!/bin/sh
# Makes the jump-sign and grace-note pages of the recognition corpus from
# jumps-grace.ly: engraved by LilyPond at 300 dpi at staff size 20 (clean,
# and one scan-like copy turned by 0.4 degrees with faint Gaussian noise of
# a fixed seed, blurred) and at staff size 16 (clean), as black and white
# Group 4 TIFF. CI never runs this; the pages are committed.
#   recognition/corpus/jumps-grace/make-jump-grace-pages.sh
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
lilypond -dresolution=300 --png -o "$work/jumps-grace" "$here/jumps-grace.ly"
convert "$work/jumps-grace.png" -threshold 50% -compress Group4 -units PixelsPerInch -density 300 "$here/jumps-grace-clean.tif"
convert "$work/jumps-grace.png" -seed 90 -background white -rotate 0.4 -attenuate 0.4 +noise Gaussian -blur 0x0.6 \
  -threshold 50% -gravity center -extent 2480x3508 +repage -compress Group4 -units PixelsPerInch -density 300 "$here/jumps-grace-noise.tif"
sed -e 's/^#(set-global-staff-size 20)/#(set-global-staff-size 16)/' "$here/jumps-grace.ly" > "$work/jumps-grace-small.ly"
lilypond -dresolution=300 --png -o "$work/jumps-grace-small" "$work/jumps-grace-small.ly"
convert "$work/jumps-grace-small.png" -threshold 50% -compress Group4 -units PixelsPerInch -density 300 "$here/jumps-grace-small.tif"
