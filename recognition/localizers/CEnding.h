// One ending (volta bracket) found on a recognised page: the line over the
// bars it spans, from the top of the line down to the end of its longer
// hook, whether it begins (hook at its left end) and ends (hook at its right
// end) here, and the numbers written under its start.
#pragma once

#include <vector>

#include "framework/foundation/CRect.h"

class CLocPage;
class CLocScoreCreator;

class CEnding {
 public:
  CEnding() = default;
  CEnding(const CEnding&) = default;
  CEnding& operator=(const CEnding&) = default;
  virtual ~CEnding() = default;

  // Makes the ending's stave current and marks the barlines where it begins
  // and ends; nothing when guitar-chord text lies at its rectangle.
  void InsertToEMF(CLocScoreCreator& creator, int ctx, CLocPage* page) const;

  int m_stave = 0;
  CRect m_rect{0, 0, 0, 0};
  // Bit k - 1 stands for the number k (1 to 8); 0 when none was read.
  unsigned char m_numbers = 0;
  bool m_begins = false;
  bool m_ends = false;
  std::vector<CRect> m_parts;  // kept with the record, filled by nothing here
};
