// The long pedal line test the arc tracer asks when a flat stroke seen from
// below may be a pedal line: the page model holds the recogniser, which sits
// with the pedal marks; a page without one finds no new long pedals (those
// already registered are still recognised).
#pragma once

#include <list>

#include "framework/foundation/CRect.h"

class CLocStaveParams;
class CRLE;

class ILongPedalRecognizer {
 public:
  virtual ~ILongPedalRecognizer() = default;
  // True when the rectangle of the page holds a long pedal line of the
  // stave; then pedal is its rectangle and steps its pedal-step positions.
  virtual bool Recognize(CRLE& rle, const CLocStaveParams& params, const CRect& rect, CRect& pedal,
                         std::list<int>& steps) const = 0;
};
