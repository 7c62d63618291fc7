#!/bin/sh
# Makes the leftover-object pages of the recognition corpus from leftovers.ly:
# engraved by LilyPond at 300 dpi at staff size 20 (clean, and one scan-like
# copy turned by 0.5 degrees with faint Gaussian noise of a fixed seed,
# blurred) and at staff sizes 16 and 26 (clean), and the same music engraved by
# abcm2ps from leftovers.abc (clean), as black and white Group 4 TIFF.
# CI never runs this; the pages are committed.
#   recognition/corpus/leftovers/make-leftover-pages.sh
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
lilypond -dresolution=300 --png -o "$work/leftovers" "$here/leftovers.ly"
convert "$work/leftovers.png" -threshold 50% -compress Group4 -units PixelsPerInch -density 300 "$here/leftovers-clean.tif"
convert "$work/leftovers.png" -seed 89 -background white -rotate 0.5 -attenuate 0.4 +noise Gaussian -blur 0x0.6 \
  -threshold 50% -gravity center -extent 2480x3508 +repage -compress Group4 -units PixelsPerInch -density 300 "$here/leftovers-noise.tif"
sed -e 's/^#(set-global-staff-size 20)/#(set-global-staff-size 16)/' "$here/leftovers.ly" > "$work/leftovers-small.ly"
lilypond -dresolution=300 --png -o "$work/leftovers-small" "$work/leftovers-small.ly"
convert "$work/leftovers-small.png" -threshold 50% -compress Group4 -units PixelsPerInch -density 300 "$here/leftovers-small.tif"
sed -e 's/^#(set-global-staff-size 20)/#(set-global-staff-size 26)/' "$here/leftovers.ly" > "$work/leftovers-large.ly"
lilypond -dresolution=300 --png -o "$work/leftovers-large" "$work/leftovers-large.ly"
convert "$work/leftovers-large.png" -threshold 50% -compress Group4 -units PixelsPerInch -density 300 "$here/leftovers-large.tif"
# The same music engraved by abcm2ps (leftovers.abc, line for line), rendered
# by Ghostscript at 300 dpi.
abcm2ps -O "$work/leftovers-abc.ps" "$here/leftovers.abc"
gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pnggray -r300 -sOutputFile="$work/leftovers-abc.png" "$work/leftovers-abc.ps"
convert "$work/leftovers-abc.png" -threshold 50% -compress Group4 -units PixelsPerInch -density 300 "$here/leftovers-abc.tif"
