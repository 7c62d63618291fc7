// The page model's reader of tablature fret numbers: each number is read
// by a short-lived engine of its own through the engine's digit path, so
// one reader serves every worker at once.
#pragma once

#include "recognition/localizers/ITabNumberReader.h"

class CTabNumberReader : public ITabNumberReader {
 public:
  int ReadTABNumber(const RECOGNIZED_PAGE_INFO* info, const CRect& rect) const override;
  // Makes every page the notation stages run on from now on read its fret
  // numbers with the program's one reader.
  static void Install();
};
