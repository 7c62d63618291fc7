/*
 * Converts lengths and positions between units and resolutions for the import. The integer scales
 * multiply before dividing and then limit the result to 32 bits, while the resolution class works
 * in double and rounds. Each resolution setter stores the value it is given, derives the other two
 * from it and ends in a correction that lifts anything below 1. A document-to-screen conversion
 * reads the pair that the unit type selects, so the type and both resolutions must be set before
 * it gives anything but 0.
 */
#include "file-formats/niff/CNiffUnits.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace {

// Products and sums in 64 bits, brought back to 32 at the end, so that a
// large file distance cannot overflow on the way.
int Clamp(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int>(v);
}

}  // namespace

int CScale::Mul(int v) const {
  if (m_nDiv == 0) return v;
  // Adding half the divisor makes the truncating division round to nearest for non-negative
  // products: 5 scaled by 3/2 is (15 + 1) / 2 = 8.
  return Clamp((static_cast<int64_t>(v) * m_nMul + (m_nDiv >> 1)) / m_nDiv);
}

int CScale::Div(int v) const {
  if (m_nMul == 0) return v;
  return Clamp((static_cast<int64_t>(v) * m_nDiv + (m_nMul >> 1)) / m_nMul);
}

void CScale::Mul(RECT* r) const {
  // Both extents are taken first, because the next lines overwrite left and top. At 1/2, edges 1
  // and 4 become 1 and 3, from a width of 2; scaling the right edge by itself would give 2.
  const int width = Mul(r->right - r->left);
  const int height = Mul(r->bottom - r->top);
  r->left = Mul(r->left);
  r->top = Mul(r->top);
  r->right = r->left + width;
  r->bottom = r->top + height;
}

void CScale::Div(RECT* r) const {
  const int width = Div(r->right - r->left);
  const int height = Div(r->bottom - r->top);
  r->left = Div(r->left);
  r->top = Div(r->top);
  r->right = r->left + width;
  r->bottom = r->top + height;
}

int CXYScale::Scale(int v, int source, int target) {
  if (source == target || source == 0) return v;
  // Truncates toward zero with no rounding term, unlike CScale: 7 from a side of 2 to one of 3 is
  // 21 / 2 = 10.
  return Clamp(static_cast<int64_t>(v) * target / source);
}

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2.
int CNiffUnitScale::Round(double v) { return static_cast<int>(std::floor(v + 0.5)); }

void CNiffUnitScale::SetDocResDPI(int dpi) {
  m_nDocDPI = dpi;
  // The factors are centimetre and point in inches, so 300 dpi gives 118 per centimetre and 4 per
  // point.
  m_nDocPPCM = Round(dpi * 0.3937);
  m_nDocPPPT = Round(dpi * 0.0139);
  CorrectDocRes();
}

void CNiffUnitScale::SetDocResPPCM(int ppcm) {
  m_nDocPPCM = ppcm;
  m_nDocDPI = Round(ppcm * 2.54);
  m_nDocPPPT = Round(m_nDocDPI * 0.0139);
  CorrectDocRes();
}

void CNiffUnitScale::SetDocResPPPT(int pppt) {
  m_nDocPPPT = pppt;
  // Rounding loses detail on the way back: 4 per point gives 288 dpi, not the 300 it may have come
  // from.
  m_nDocDPI = Round(pppt * 72.0);
  m_nDocPPCM = Round(m_nDocDPI * 0.3937);
  CorrectDocRes();
}

void CNiffUnitScale::SetDocRes(int value) {
  switch (m_nUnitType) {
    case kInches: SetDocResDPI(value); break;
    case kCentimetres: SetDocResPPCM(value); break;
    case kPoints: SetDocResPPPT(value); break;
    default: break;
  }
}

void CNiffUnitScale::CorrectDocRes() {
  // A low resolution can round to 0 per point (30 dpi gives 0.417), and the document values later
  // serve as divisors.
  if (m_nDocDPI < 1) m_nDocDPI = 1;
  if (m_nDocPPCM < 1) m_nDocPPCM = 1;
  if (m_nDocPPPT < 1) m_nDocPPPT = 1;
}

void CNiffUnitScale::SetScrResDPI(int h, int v) {
  // Index 0 is horizontal and 1 vertical, the order ScrRes relies on.
  const int dpi[2] = {h, v};
  for (int i = 0; i < 2; ++i) {
    m_nScrDPI[i] = dpi[i];
    m_nScrPPCM[i] = Round(dpi[i] * 0.3937);
    m_nScrPPPT[i] = Round(dpi[i] * 0.0139);
  }
  CorrectScrRes();
}

void CNiffUnitScale::SetScrResPPCM(int h, int v) {
  const int ppcm[2] = {h, v};
  for (int i = 0; i < 2; ++i) {
    m_nScrPPCM[i] = ppcm[i];
    m_nScrDPI[i] = Round(ppcm[i] * 2.54);
    m_nScrPPPT[i] = Round(m_nScrDPI[i] * 0.0139);
  }
  CorrectScrRes();
}

void CNiffUnitScale::SetScrResPPPT(int h, int v) {
  const int pppt[2] = {h, v};
  for (int i = 0; i < 2; ++i) {
    m_nScrPPPT[i] = pppt[i];
    m_nScrDPI[i] = Round(pppt[i] * 72.0);
    m_nScrPPCM[i] = Round(m_nScrDPI[i] * 0.3937);
  }
  CorrectScrRes();
}

void CNiffUnitScale::SetScrRes(int h, int v) {
  switch (m_nUnitType) {
    case kInches: SetScrResDPI(h, v); break;
    case kCentimetres: SetScrResPPCM(h, v); break;
    case kPoints: SetScrResPPPT(h, v); break;
    default: break;
  }
}

void CNiffUnitScale::CorrectScrRes() {
  for (int* values : {m_nScrDPI, m_nScrPPCM, m_nScrPPPT})
    for (int i = 0; i < 2; ++i)
      if (values[i] < 1) values[i] = 1;
}

int CNiffUnitScale::DocRes() const {
  switch (m_nUnitType) {
    case kInches: return m_nDocDPI;
    case kCentimetres: return m_nDocPPCM;
    case kPoints: return m_nDocPPPT;
    default: return 0;
  }
}

int CNiffUnitScale::ScrRes(bool horizontal) const {
  const int i = horizontal ? 0 : 1;
  switch (m_nUnitType) {
    case kInches: return m_nScrDPI[i];
    case kCentimetres: return m_nScrPPCM[i];
    case kPoints: return m_nScrPPPT[i];
    default: return 0;
  }
}

int CNiffUnitScale::AbsUnitScale(int v, int from, int to, double f) {
  if (from == 0) return 0;
  // v * f is already a double, so multiplying by the target cannot overflow an int: 600 from 300
  // to 96 is 192.
  return Round(v * f * to / from);
}

int CNiffUnitScale::AbsUnitScale(int v, double f, bool horizontal) const {
  if (m_nUnitType == kUnset) return 0;
  return AbsUnitScale(v, DocRes(), ScrRes(horizontal), f);
}
