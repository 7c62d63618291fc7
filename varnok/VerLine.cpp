/*
 * Narrows a run in place, moving its ends only inwards.
 */
#include "varnok/VerLine.h"

#include <algorithm>

#include "varnok/Rect.h"

namespace varnok {

void VerLine::reduceTo(const Rect& r) {
  top = std::max(top, r.y);
  bottom = std::min(bottom, r.bottom());
}

}  // namespace varnok
