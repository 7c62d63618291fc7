#!/usr/bin/env bash
# Writes each .abc tune of this folder as a Standard MIDI File beside it,
# with abc2midi (Debian's abcmidi). abc2midi has no randomness and writes no
# date, so the same sources give the same bytes; the .mid files are committed
# and the tests read them, so this is never run by the build.
set -euo pipefail
cd "$(dirname "$0")"
for source in *.abc; do
  abc2midi "$source" -o "${source%.abc}.mid" >/dev/null
done
