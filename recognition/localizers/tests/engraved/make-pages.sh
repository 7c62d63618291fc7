#!/bin/sh
# Engraves rests-and-whole-notes.ly at staff sizes 16, 20 and 26 points,
# renders each at 300 dpi and keeps the line of music as a black and white
# PBM (threshold 50 %, trimmed, a 40-pixel white border). Needs lilypond and
# imagemagick (Debian). The tests read the committed pages; CI never runs
# this. The source is written for these tests; the pages show the engraver's
# Emmentaler glyphs (SIL Open Font License 1.1).
set -e
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for size in 16 20 26; do
  sed "s/staff-size 20/staff-size $size/" "$here/rests-and-whole-notes.ly" > "$work/p$size.ly"
  (cd "$work" && lilypond --png -dresolution=300 -o "p$size" "p$size.ly" > /dev/null 2>&1)
  convert "$work/p$size.png" -flatten -colorspace Gray -threshold 50% -trim +repage \
    -bordercolor white -border 40 "$here/rests-and-whole-notes-$size.pbm"
done
