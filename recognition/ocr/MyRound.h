// my_round: the rounding of the text recognition. Every rounding of the
// picture normalisation, the feature vector and the line metrics goes
// through it; the trained classifiers expect its results.
//
// A positive value rounds up only when its hundredths digit, carried into
// the tenths, makes the tenths digit 6 or more: 0.5 and 0.55 give 0, 0.56
// gives 1, 1.5 gives 1, 2.6 gives 3. A negative value is truncated toward
// zero (-0.7 gives 0, -1.5 and -1.6 give -1). Values beyond the int range
// are clamped.
#pragma once

int my_round(double v);
