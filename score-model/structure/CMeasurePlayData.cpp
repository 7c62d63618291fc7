/*
 * Widens a bar's pass mask where nested repeats split a pass into several, with helpers that keep
 * shifts and bit tests defined beyond the mask's width.
 */
#include "score-model/structure/CMeasurePlayData.h"

#include <cstdint>

namespace {

// The mask shifted left by n bits, kept to 32 bits.
uint32_t ShiftLeft(uint32_t mask, unsigned int n) { return n >= 32 ? 0 : mask << n; }

bool Bit(uint64_t mask, int n) { return n >= 0 && n < 64 && ((mask >> n) & 1u) != 0; }

}  // namespace

void CMeasurePlayData::CommitDuplicate(unsigned long sectionMask, int passes) {
  uint32_t result = 0;
  // With two passes, old mask 01 and the bar inside a double repeat in pass 1, the result goes
  // from 10 to 101.
  for (int p = passes - 1; p >= 0; --p) {
    uint32_t old = Bit(m_nPassMask, p) ? 1u : 0u;
    if (Bit(sectionMask, p)) {
      unsigned int width = m_nNestedCount < 2 ? 2u : m_nNestedCount;
      result = ShiftLeft(result, width) | old;
      if (Bit(m_nNestedMask, p))
        for (unsigned int b = 1; b < width && b < 32; ++b) result |= 1u << b;
    } else {
      result = ShiftLeft(result, 1) | old;
    }
  }
  m_nPassMask = result;
}
