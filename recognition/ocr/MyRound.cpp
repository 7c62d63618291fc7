#include "recognition/ocr/MyRound.h"

#include <climits>
#include <cmath>

int my_round(double v) {
  double a = 100.0 * v;
  if (std::fmod(std::trunc(a), 10.0) > 5) a += 10;
  double b = a / 10.0;
  if (std::fmod(std::trunc(b), 10.0) > 5) b += 10;
  double r = std::trunc(b / 10.0);
  if (!(r > INT_MIN)) return INT_MIN;  // also NaN
  if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(r);
}
