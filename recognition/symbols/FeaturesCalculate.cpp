/*
 * Scores the feature rows of a table in place and stores their weighted mean in the last row as
 * both value and score.
 */
#include "recognition/symbols/FeaturesCalculate.h"

double FeaturesCalculate(double (*t)[7], int n) {
  enum { kWeight, kOuterMin, kOuterMax, kInnerMin, kInnerMax, kValue, kScore };
  // A slope narrower than this scores 0.5 and a weight total this small gives 0, which avoids
  // dividing by almost nothing.
  constexpr double kTiny = 1e-5;
  double weights = 0, scores = 0;
  for (int i = 0; i + 1 < n; ++i) {
    double* r = t[i];
    const double v = r[kValue];
    double s;
    if (v < r[kOuterMin] || v > r[kOuterMax]) s = 0;
    else if (r[kInnerMin] <= v && v <= r[kInnerMax]) s = 1;
    else if (v < r[kInnerMin])
      s = r[kInnerMin] - r[kOuterMin] < kTiny ? 0.5 : (v - r[kOuterMin]) / (r[kInnerMin] - r[kOuterMin]);
    else
      s = r[kOuterMax] - r[kInnerMax] < kTiny ? 0.5 : (r[kOuterMax] - v) / (r[kOuterMax] - r[kInnerMax]);
    r[kScore] = s;
    weights += r[kWeight];
    scores += r[kWeight] * s;
  }
  const double result = weights > kTiny ? scores / weights : 0;
  if (n >= 1) t[n - 1][kValue] = t[n - 1][kScore] = result;
  return result;
}
