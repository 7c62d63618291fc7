#include "recognition/ocr/MyRound.h"

#include <climits>
#include <cmath>

namespace {

// fmod(trunc(x), 10): the last decimal digit of x's integer part, with x's
// sign. Within 1e15 the integer part is exact and the integer remainder is
// the same value at a fraction of the cost (the normalisation of every
// character rounds 8,000 times).
double LastDigit(double x) {
  double t = std::trunc(x);
  if (std::fabs(t) < 1e15) return static_cast<double>(static_cast<long long>(t) % 10);
  return std::fmod(t, 10.0);
}

}  // namespace

int my_round(double v) {
  double a = 100.0 * v;
  if (LastDigit(a) > 5) a += 10;
  double b = a / 10.0;
  if (LastDigit(b) > 5) b += 10;
  double r = std::trunc(b / 10.0);
  if (!(r > INT_MIN)) return INT_MIN;  // also NaN
  if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(r);
}
