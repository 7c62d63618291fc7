// cASe: a one-unit network over 174 of the 183 character features whose
// class answer is 1 or 2 (an older case test no stage of the page calls).
// Each run keeps its activations in an array of its own, so any number of
// threads may run it at once.
#pragma once

#include "recognition/ocr/CVector.h"

class cASe {
 public:
  static constexpr int kInputs = 174;
  static constexpr double kMissing = -9999;
  static constexpr double kCut = 0.6640543158714792;
  // The features the network does not read.
  static constexpr int kLeftOut[9] = {4, 13, 15, 20, 54, 109, 125, 127, 154};

  // Trained data (never trained for this engine: zeros).
  static const double cASe02Weights[kInputs];
  static const double cASe02Thresholds[1];
  static const double cASe02Scale[kInputs];
  static const double cASe02Offset[kInputs];
  static const double cASe02Default[kInputs];

  struct Tables {
    const double* weights;
    const double* threshold;
    const double* scale;
    const double* offset;
    const double* defaults;
  };

  cASe();
  explicit cASe(const Tables& t) : m_t(t) {}

  // Runs the network on the 174 features of v that it reads, in ascending
  // order.
  void cASe02RunPadded(CVector& v, double* out, int mode);
  // Mode 1: out[0] = the unit's output o; mode 0: 1.0 when o is below the
  // cut, else 2.0; mode 2: out[0 .. 173] = the weights; mode 3: out[0] = 0;
  // any other mode writes nothing.
  void cASe02Run(double* in, double* out, int mode);

 private:
  Tables m_t;
};
