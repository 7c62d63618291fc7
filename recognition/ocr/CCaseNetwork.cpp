#include "recognition/ocr/CCaseNetwork.h"

#include <algorithm>

const double cASe::cASe02Weights[kInputs] = {};
const double cASe::cASe02Thresholds[1] = {};
const double cASe::cASe02Scale[kInputs] = {};
const double cASe::cASe02Offset[kInputs] = {};
const double cASe::cASe02Default[kInputs] = {};

cASe::cASe() : m_t{cASe02Weights, cASe02Thresholds, cASe02Scale, cASe02Offset, cASe02Default} {}

void cASe::cASe02RunPadded(CVector& v, double* out, int mode) {
  double in[kInputs];
  int k = 0;
  // The selection's indices are counted two past the features.
  v.setOffset(-2);
  for (int f = 0; f < 183 && k < kInputs; ++f)
    if (std::find(std::begin(kLeftOut), std::end(kLeftOut), f) == std::end(kLeftOut)) in[k++] = v[f + 2];
  v.setOffset(0);
  cASe02Run(in, out, mode);
}

void cASe::cASe02Run(double* in, double* out, int mode) {
  // The 174 input activations, then the output: an array of this run's own,
  // so that runs on several threads never share it.
  double cASe02Acts[kInputs + 1];
  for (int i = 0; i < kInputs; ++i)
    cASe02Acts[i] = in[i] == kMissing ? m_t.defaults[i] : in[i] * m_t.scale[i] + m_t.offset[i];
  double o = -m_t.threshold[0];
  for (int i = 0; i < kInputs; ++i) o += m_t.weights[i] * cASe02Acts[i];
  cASe02Acts[kInputs] = o;
  switch (mode) {
    case 1: out[0] = o; break;
    case 0: out[0] = o < kCut ? 1.0 : 2.0; break;
    case 2: std::copy(m_t.weights, m_t.weights + kInputs, out); break;
    case 3: out[0] = 0; break;
    default: break;
  }
}
