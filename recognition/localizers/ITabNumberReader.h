// The reading of one tablature fret number, which the text recognition
// above the page model does for the tablature recogniser. A page without a
// reader reads nothing (every number found stays unread and is dropped).
#pragma once

#include "framework/foundation/CRect.h"

struct RECOGNIZED_PAGE_INFO;

class ITabNumberReader {
 public:
  virtual ~ITabNumberReader() = default;
  // The fret number written in the rectangle of the page's image, or -1.
  virtual int ReadTABNumber(const RECOGNIZED_PAGE_INFO* info, const CRect& rect) const = 0;
};
