/*
 * Bounds the accidentals held by a key-signature candidate and supplies the levels at which the
 * accidentals of a clef are searched.
 */
#include "recognition/localizers/KeySignature.h"

#include <algorithm>

varnok::Rect KeySignature::getUnionRect() const {
  varnok::Rect u(0, 0, 0, 0);
  // The empty start value is replaced, not joined, so the point (0, 0) does not stretch the
  // result. A count above seven still stops at the end of the array.
  for (int i = 0; i < std::min(count, kMaxRects); ++i) u = (u.width == 0 || u.height == 0) ? rects[i] : u + rects[i];
  return u;
}

void KeySignature::FillPositionLevels(int kind, int clef, int levels[kMaxRects]) {
  static const int kTable[2][6][kMaxRects] = {
      // sharps: treble, bass, tenor, alto, (no positions), soprano
      {{0, 3, -1, 2, 5, 1, 4},
       {2, 5, 1, 4, 0, 0, 0},
       {6, 2, 5, 1, 4, 0, 3},
       {1, 4, 0, 3, 6, 2, 5},
       {},
       {5, 1, 4, 0, 3, -1, -1}},
      // flats
      {{4, 1, 5, 2, 6, 3, 7},
       {6, 3, 7, 4, 8, 5, 9},
       {3, 0, 4, 1, 5, 2, 6},
       {5, 2, 6, 3, 7, 4, 8},
       {},
       {2, 6, 3, 7, 4, 8, 5}},
  };
  if (kind != Sharps && kind != Flats) return;
  if (clef == NoPositions) {
    std::fill(levels, levels + kMaxRects, -1);
    return;
  }
  // The treble and bass sharps keep their own tables in their recognisers.
  if (kind == Sharps && (clef == Treble || clef == Bass)) return;
  // Keeps the row index inside the table; the empty row 4 is not reached, because NoPositions has
  // returned above.
  if (clef < Treble || clef > Soprano) return;
  std::copy(kTable[kind][clef], kTable[kind][clef] + kMaxRects, levels);
}
