// A key-signature candidate of the key-signature searches: the stave, the
// clef whose positions it was found at, what its accidentals are and their
// rectangles from left to right. The searches fill tables of these in place;
// the key-signature manager resolves and keeps them.
#pragma once

#include "varnok/Rect.h"

struct KeySignature {
  enum CLEF { Treble = 0, Bass = 1, Tenor = 2, Alto = 3, NoPositions = 4, Soprano = 5 };
  enum KIND { Sharps = 0, Flats = 1, Naturals = 2, Naturals2 = 3 };
  static constexpr int kMaxRects = 7;

  // Zeroes the seven rectangles only.
  KeySignature() {
    for (varnok::Rect& r : rects) r = varnok::Rect(0, 0, 0, 0);
  }
  KeySignature(int s, CLEF c, KIND k, int r) : KeySignature() {
    stave = s;
    clef = c;
    kind = k;
    reserved = r;
    count = 0;
  }

  // The bounding rectangle of rects 0 to count - 1; a zero rectangle when
  // there are none.
  varnok::Rect getUnionRect() const;

  // The levels of the seven accidentals of a kind (sharps or flats) at the
  // positions of a clef, in order; -1 marks a position that is not searched.
  // The clef without positions gives seven -1; any other pair leaves the
  // array as it is.
  static void FillPositionLevels(int kind, int clef, int levels[kMaxRects]);

  int stave = 0;
  CLEF clef = Treble;
  KIND kind = Sharps;
  varnok::Rect rects[kMaxRects];
  int count = 0;
  int reserved = 0;
};
