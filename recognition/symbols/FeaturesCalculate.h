// Feature scoring of the shape tests: each measured feature scored on a
// fuzzy range and the weighted mean of the scores.
#pragma once

// Each row of the table holds weight, outer minimum, outer maximum, inner
// minimum, inner maximum, value, score; rows 0 .. n - 2 are features (score
// 1 inside the inner range, falling linearly to 0 at the outer bounds, 0
// outside), row n - 1 receives the weighted result, which is also returned.
double FeaturesCalculate(double (*table)[7], int n);
