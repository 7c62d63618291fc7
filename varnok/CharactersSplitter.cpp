#include "varnok/CharactersSplitter.h"

#include <climits>
#include <algorithm>
#include <cstdint>

namespace varnok {

void CharactersSplitter::computeDifferences(int heights[5], int differences[5]) const {
  for (int k = 0; k < 5; ++k) {
    heights[k] = m_dimensions->heights[k] == 0 ? INT_MAX : m_dimensions->heights[k];
    const int64_t d = int64_t(m_box.height) - heights[k];
    // Saturated: a height of 0 lies as far as an int can say.
    differences[k] = static_cast<int>(std::min<int64_t>(d < 0 ? -d : d, INT_MAX));
  }
}

bool CharactersSplitter::run() {
  if (!m_dimensions) return false;
  int heights[5], differences[5];
  computeDifferences(heights, differences);
  return true;
}

}  // namespace varnok
