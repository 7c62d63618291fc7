#include "recognition/ocr/CMoment.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// x^p for a small non-negative integer p.
double Power(double x, int p) {
  // Order 0 gives 1 even for x = 0, so that coordinate drops out of a moment's product.
  double r = 1.0;
  for (int i = 0; i < p; ++i) r *= x;
  return r;
}

// (-i)^k.
std::complex<double> MinusIPower(int k) {
  static const std::complex<double> powers[4] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
  // The double modulo keeps the table index within 0 to 3 for a negative k too.
  return powers[((k % 4) + 4) % 4];
}

// Cuts towards zero, so 0.12345 gives 123 and -0.0019 gives -1. Values outside int are clamped,
// because converting them would be undefined; NaN fails the first comparison and gives INT_MIN.
int Thousandths(double v) {
  double t = std::trunc(v * 1000);
  if (!(t > INT_MIN)) return INT_MIN;
  if (t >= INT_MAX) return INT_MAX;
  return static_cast<int>(t);
}

}  // namespace

int newton(int n, int k) {
  if (k < 0 || n < k) return 0;
  if (k == 0 || k == n) return 1;
  if (k == 1 || k == n - 1) return n;
  long long r = 1;  // exact while the result fits
  // After step i, r is itself a binomial coefficient, so each division is exact: for n = 5, k = 2
  // it goes 4, then 4 * 5 / 2 = 10.
  for (int i = 1; i <= k; ++i) r = r * (n - k + i) / i;
  return r > INT_MAX ? INT_MAX : static_cast<int>(r);
}

CMoment::CMoment(const IRunLengthImage* page) : N(0), m_page(page), m_region(0, 0, 0, 0), m_digital(nullptr) {
  Init();
}

CMoment::~CMoment() { delete[] m_digital; }

// Clears the results and frees the ink flags but keeps the page and region. m_digital must be null
// or an owned array when it is called.
void CMoment::Init() {
  N = 0;
  m_R = 0.0;
  m_centroidX = m_centroidY = 0.0;
  delete[] m_digital;
  m_digital = nullptr;
  m_m00 = 0.0;
  m_M11 = m_M20 = m_M02 = m_M03 = m_M30 = m_M12 = m_M21 = 0.0;
  m_mu11 = m_mu20 = m_mu02 = m_mu12 = m_mu21 = m_mu30 = m_mu03 = 0.0;
  std::memset(m_aom, 0, sizeof m_aom);
  m_accumulator = 0.0;
}

// A section value of 0 means ink. Pixels outside the region count as paper even where the page has
// ink.
int CMoment::f(int x, int y) const {
  if (!m_page || x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
  int row = m_region.top + y, end = 0;
  return m_page->GetYSectionForPoint(m_region.left + x, row, end) == 0 ? 1 : 0;
}

void CMoment::ImportPicture(CRect r) {
  Init();
  m_region = r;
  // The moments are averages over the ink, so the zeroth moment is 1. CalculateCentroid divides by
  // it and would otherwise return zeros.
  m_m00 = 1.0;
  int w = Width(), h = Height();
  if (m_page)
    for (int x = 0; x < w; ++x) {
      // Whole vertical runs at a time.
      int y = 0;
      while (y < h) {
        int row = m_region.top + y, end = 0;
        int paper = m_page->GetYSectionForPoint(m_region.left + x, row, end);
        int next = end - m_region.top;
        // Also guards against an endless loop if a run does not advance.
        if (next <= y) break;  // nothing more in this column
        // Clips a run that goes past the region: with h = 4, a run from y = 0 to next = 6 adds 4
        // pixels.
        if (!paper) N += std::min(next, h) - y;
        y = next;
      }
    }
  // Needs N from the loop above; the shifts below in turn need the centroid.
  CalculateCentroid();
  m_M11 = GeneralMoment(1, 1);
  m_M20 = GeneralMoment(2, 0);
  m_M02 = GeneralMoment(0, 2);
  m_M03 = GeneralMoment(0, 3);
  m_M30 = GeneralMoment(3, 0);
  m_M12 = GeneralMoment(1, 2);
  m_M21 = GeneralMoment(2, 1);
  double cx = m_centroidX, cy = m_centroidY, m00 = m_m00;
  // The central moments follow from the general ones without another pass over the page. Half the
  // ink at x = 0 and half at x = 1 gives M20 = 0.5 and cx = 0.5, hence 0.5 - 0.25 = 0.25.
  m_mu20 = m_M20 - cx * cx * m00;
  m_mu02 = m_M02 - cy * cy * m00;
  m_mu11 = m_M11 - m00 * cy * cx;
  m_mu30 = m_M30 - 3 * cx * m_M20 + 2 * m00 * cx * cx * cx;
  m_mu03 = m_M03 - 3 * cy * m_M02 + 2 * m00 * cy * cy * cy;
  m_mu21 = m_M21 - cy * m_M20 - 2 * cx * m_M11 + 2 * m00 * cx * cx * cy;
  m_mu12 = m_M12 - cx * m_M02 - 2 * cy * m_M11 + 2 * m00 * cx * cy * cy;
}

double CMoment::GeneralMoment(int p, int q) {
  int w = Width(), h = Height();
  // N is counted only when there is a page, so this test also protects the page accesses below.
  if (N == 0 || w < 2 || h < 2) return 0.0;
  // Half the diagonal: a 6 x 8 region has R = 5, and its column 0 maps to (0 - 3) / 5 = -0.6. df
  // relies on the value stored here.
  m_R = std::sqrt(static_cast<double>(w) * w + static_cast<double>(h) * h) * 0.5;
  double sum = 0.0;
  for (int x = 0; x < w; ++x) {
    double px = Power((x - w / 2) / m_R, p);
    int y = 0;
    while (y < h) {
      int row = m_region.top + y, end = 0;
      int paper = m_page->GetYSectionForPoint(m_region.left + x, row, end);
      int next = end - m_region.top;
      if (next <= y) break;
      if (!paper)
        for (int k = y; k < std::min(next, h); ++k) sum += px * Power((k - h / 2) / m_R, q);
      y = next;
    }
  }
  return sum / N;
}

void CMoment::CalculateCentroid() {
  if (m_m00 < 1e-10) {
    m_centroidX = m_centroidY = 0.0;
    return;
  }
  m_centroidX = GeneralMoment(1, 0) / m_m00;
  m_centroidY = GeneralMoment(0, 1) / m_m00;
}

// Returns the stored value for the seven orders computed on import; any other order visits each
// pixel through f, which is much slower. Order (0, 0) gives 1 when there is ink.
double CMoment::mi(int p, int q) {
  if (p == 1 && q == 1) return m_mu11;
  if (p == 2 && q == 0) return m_mu20;
  if (p == 0 && q == 2) return m_mu02;
  if (p == 3 && q == 0) return m_mu30;
  if (p == 0 && q == 3) return m_mu03;
  if (p == 2 && q == 1) return m_mu21;
  if (p == 1 && q == 2) return m_mu12;
  int w = Width(), h = Height();
  if (N == 0 || w < 2 || h < 2 || p < 0 || q < 0) return 0.0;
  double R = std::sqrt(static_cast<double>(w) * w + static_cast<double>(h) * h) * 0.5, sum = 0.0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (f(x, y)) sum += Power((x - w / 2) / R - m_centroidX, p) * Power((y - h / 2) / R - m_centroidY, q);
  return sum / N;
}

double CMoment::AMI1() const { return m_mu20 + m_mu02; }

// Together with AMI1 this describes the second-moment matrix: AMI1 is the sum of its two
// eigenvalues and this is their difference, 0 when the spread is equal in all directions.
double CMoment::AMI2() const {
  double d = m_mu20 - m_mu02;
  return std::sqrt(d * d + 4 * m_mu11 * m_mu11);
}

double CMoment::AMI3() const {
  double a = m_mu30 - 3 * m_mu12, b = 3 * m_mu21 - m_mu03;
  return std::sqrt(a * a + b * b);
}

double CMoment::AMI4() const {
  double a = m_mu30 + m_mu12, b = m_mu21 + m_mu03;
  return std::sqrt(a * a + b * b);
}

double CMoment::AMI5() const {
  double s = m_mu30 + m_mu12, t = m_mu21 + m_mu03;
  double v = (m_mu30 - 3 * m_mu12) * s * (s * s - 3 * t * t) + (3 * m_mu21 - m_mu03) * t * (3 * s * s - t * t);
  // The expression can be negative, so its absolute value is taken before the root and the sign is
  // lost.
  return std::sqrt(std::fabs(v));
}

double CMoment::AMI6() const {
  double s = m_mu30 + m_mu12, t = m_mu21 + m_mu03;
  double v = (m_mu20 - m_mu02) * (s * s - t * t) + 4 * m_mu11 * s * t;
  return std::sqrt(std::fabs(v));
}

int CMoment::CalculateDigitalPicture() {
  int w = Width(), h = Height();
  if (w < 1 || h < 1) return 0;
  delete[] m_digital;
  // Widened to size_t before multiplying, so a large region does not overflow int. The array lasts
  // until the next call, the next import or destruction.
  m_digital = new short[static_cast<size_t>(w) * h];
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) m_digital[static_cast<size_t>(y) * w + x] = static_cast<short>(f(x, y));
  return 1;
}

int CMoment::digitalf(int x, int y) const {
  if (!m_digital || x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
  return m_digital[static_cast<size_t>(y) * Width() + x];
}

// Maps normalized coordinates back to a region pixel: with R = 5 and width 6, u = -0.6 is column
// 0. Halves round down, so 2.5 becomes 2. A point on the right or lower edge passes the range
// test, but f reads it as 0 if it rounds to the width or height.
double CMoment::df(double u, double v) const {
  int w = Width(), h = Height();
  double sx = u * m_R + w / 2, sy = v * m_R + h / 2;
  if (sx < 0 || sx > w || sy < 0 || sy > h) return 0.0;
  auto round = [](double s) {
    double fl = std::floor(s);
    return static_cast<int>(s - fl > 0.5 ? fl + 1 : fl);
  };
  return f(round(sx), round(sy)) ? 1.0 : 0.0;
}

// Expands products of x + iy and x - iy into central moments. For p = 2, q = 0 the sum is mi(2,0)
// - 2i mi(1,1) - mi(0,2). The case q == p is tested first, so (0, 0) and (1, 1) take that branch;
// a q above 1 that differs from p yields 0.
std::complex<double> CMoment::I(int p, int q) {
  std::complex<double> acc = 0.0;
  if (q == p) {
    for (int k = 0; k <= p; ++k) acc += static_cast<double>(newton(p, k)) * mi(2 * p - 2 * k, 2 * k);
  } else if (q == 0) {
    for (int k = 0; k <= p; ++k) acc += static_cast<double>(newton(p, k)) * mi(p - k, k) * MinusIPower(k);
  } else if (q == 1) {
    acc = mi(p + 1, 0) + mi(p - 1, 2);
    for (int k = 1; k < p; ++k)
      acc += static_cast<double>(p - k + 1) * (mi(p - k + 1, k) + mi(p - k - 1, k + 2)) * MinusIPower(k - 1);
  }
  m_accumulator = acc;
  return acc;
}

void CMoment::CalculateAOM() {
  std::complex<double> i11 = I(1, 1), i20 = I(2, 0), i21 = I(2, 1), i30 = I(3, 0);
  std::complex<double> c21 = std::conj(i21);
  const std::complex<double> values[6] = {i11, i20, i21, i30, i20 * c21 * c21, i30 * c21 * c21 * c21};
  for (int k = 0; k < 6; ++k) {
    // Real and imaginary parts alternate, so value k is at 2k and 2k + 1.
    m_aom[2 * k] = Thousandths(values[k].real());
    m_aom[2 * k + 1] = Thousandths(values[k].imag());
  }
}
