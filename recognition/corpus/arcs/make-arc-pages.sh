#!/bin/sh
# Makes the arc pages of the recognition corpus from their sources
# (ties-and-slurs.ly and short-ties.ly engraved by LilyPond,
# ties-and-slurs-abc.abc by abcm2ps): each engraved at 300 dpi, turned into
# black and white Group 4 TIFF (clean), and one scan-like copy (turned by 0.5
# degrees, faint Gaussian noise of a fixed seed that the threshold mostly
# removes, blurred). CI never runs this; the pages are committed.
#   recognition/corpus/arcs/make-arc-pages.sh [NAME...]   # default: every source
# The pages are marked in pixels per inch (-units PixelsPerInch): without it
# convert keeps the unit of its input (centimetres for a PNG of LilyPond or
# Ghostscript, none for a PGM), and a 300-dpi page would say 300 pixels per
# centimetre, or 300 in no unit.
# The committed pages were made so once; their unit was set to inch in place
# since (the pixels and every other tag as they were made). Where each tie
# and slur lies on the pages is written by make-arc-truth.py.
set -e
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
names=${*:-"ties-and-slurs short-ties ties-and-slurs-abc"}
for name in $names; do
  if [ -f "$here/$name.abc" ]; then
    abcm2ps -q -O "$work/$name.ps" "$here/$name.abc"
    gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r300 -sPAPERSIZE=a4 -dFIXEDMEDIA -dFirstPage=1 -dLastPage=1 \
      -dTextAlphaBits=4 -dGraphicsAlphaBits=4 -o "$work/$name.pgm" "$work/$name.ps"
    page="$work/$name.pgm"
  else
    lilypond -dresolution=300 --png -o "$work/$name" "$here/$name.ly"
    page="$work/$name.png"
  fi
  convert "$page" -threshold 50% -compress Group4 -units PixelsPerInch -density 300 "$here/$name-clean.tif"
  convert "$page" -seed 87 -background white -rotate 0.5 -attenuate 0.4 +noise Gaussian -blur 0x0.6 \
    -threshold 50% -gravity center -extent 2480x3508 +repage -compress Group4 -units PixelsPerInch -density 300 "$here/$name-noise.tif"
done
