#!/bin/sh
# Makes the arc pages of the recognition corpus from their sources
# (ties-and-slurs.ly, short-ties.ly): each engraved by LilyPond at 300 dpi,
# turned into black and white Group 4 TIFF (clean), and one scan-like copy
# (turned by 0.5 degrees, faint Gaussian noise of a fixed seed that the
# threshold mostly removes, blurred). CI never runs this; the pages are
# committed.
#   recognition/corpus/arcs/make-arc-pages.sh [NAME...]   # default: every source
set -e
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
names=${*:-"ties-and-slurs short-ties"}
for name in $names; do
  lilypond -dresolution=300 --png -o "$work/$name" "$here/$name.ly"
  convert "$work/$name.png" -threshold 50% -compress Group4 -density 300 "$here/$name-clean.tif"
  convert "$work/$name.png" -seed 87 -background white -rotate 0.5 -attenuate 0.4 +noise Gaussian -blur 0x0.6 \
    -threshold 50% -gravity center -extent 2480x3508 +repage -compress Group4 -density 300 "$here/$name-noise.tif"
done
