// CDurString: the rhythm of a group of notes and rests as a short text, two
// characters an element: 'A' + duration code - 1 for a note or chord ('a' +
// code - 1 for a rest; code 1 the breve, 4 the quarter), then '0' + the
// number of dots. A dotted eighth, a sixteenth and an eighth rest read
// "E1F0e0".
#pragma once

#include "framework/foundation/CString.h"

class CDurString : public CString {
 public:
  CDurString() = default;

  void Add(bool rest, int durationCode, int dots);
  // The leading (trailing) elements that are rests.
  int GetNumBeginingRests() const;
  int GetNumEndingRests() const;
  // A readable description: each distinct element (notes before rests,
  // longer values first) named once by its value, "dotted" when it has
  // dots, and "note"/"notes" or "rest"/"rests" by whether it occurs once;
  // the names joined by commas, the last by "and".
  CString GetShortDescription() const;
};
