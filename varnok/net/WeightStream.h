// Reads a network's weight array, one float after another, and throws
// FileReadException when the array runs out. Header integers are stored as
// floats and read by truncation toward zero; a value that is no count at all
// (negative, not finite, absurdly large) is malformed data as well.
#pragma once

#include <cmath>
#include <cstddef>

#include "varnok/Exception.h"

namespace varnok::net {

class WeightStream {
 public:
  WeightStream(const float* begin, const float* end) : m_pos(begin), m_end(end) {}

  float next() {
    if (m_pos >= m_end) fail();
    return *m_pos++;
  }
  // A header count: at most kMaxCount.
  int nextCount() {
    const float v = next();
    if (!std::isfinite(v) || v < 0.0f || v >= float(kMaxCount)) fail();
    return static_cast<int>(v);
  }
  // A reserved header value, which must read as 0 (truncated).
  void expectReserved() {
    if (!(std::fabs(next()) < 1.0f)) fail();
  }
  size_t remaining() const { return static_cast<size_t>(m_end - m_pos); }
  // Fails unless n more values are there (checked before allocating for them).
  void require(long long n) {
    if (n < 0 || static_cast<unsigned long long>(n) > remaining()) fail();
  }
  [[noreturn]] static void fail() { throwFileReadException(); }

  static constexpr int kMaxCount = 1 << 20;

 private:
  const float* m_pos;
  const float* m_end;
};

}  // namespace varnok::net
