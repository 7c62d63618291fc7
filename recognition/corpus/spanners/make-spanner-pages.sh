#!/bin/sh
# Makes the spanner pages of the recognition corpus from spanners.ly:
# engraved by LilyPond at 300 dpi, turned into black and white Group 4 TIFF
# (clean), and one scan-like copy (turned by 0.5 degrees, faint Gaussian
# noise of a fixed seed that the threshold mostly removes, blurred). CI
# never runs this; the pages are committed.
#   recognition/corpus/spanners/make-spanner-pages.sh
set -e
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
lilypond -dresolution=300 --png -o "$work/page" "$here/spanners.ly"
convert "$work/page.png" -threshold 50% -compress Group4 -density 300 "$here/spanners-clean.tif"
convert "$work/page.png" -seed 91 -background white -rotate 0.5 -attenuate 0.4 +noise Gaussian -blur 0x0.6 \
  -threshold 50% -gravity center -extent 2480x3508 +repage -compress Group4 -density 300 "$here/spanners-noise.tif"
