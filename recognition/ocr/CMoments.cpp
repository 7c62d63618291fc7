/*
 * Computes area-normalized moments of orders 0 and 1, the centre of gravity and Zernike moments of
 * a picture. SetPictureInterface runs the first group in a fixed order, each step using the
 * previous result. The Zernike moments are costlier and are computed only on CalculateZernike,
 * which must be called again after a change of picture. The picture is only referenced, so it must
 * stay alive until then.
 */
#include "recognition/ocr/CMoments.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "recognition/ocr/MyRound.h"

namespace {

const double kPi = 3.141592654;

}  // namespace

CMoments::CMoments()
    : m_width(0), m_height(0), m_picture(nullptr), m_noBlack(0), m_centerX(0.0), m_centerY(0.0),
      m_zernikeCount(0) {
  std::memset(m_m, 0, sizeof m_m);
  std::memset(m_zernikeRe, 0, sizeof m_zernikeRe);
  std::memset(m_zernikeIm, 0, sizeof m_zernikeIm);
  std::memset(m_zernike, 0, sizeof m_zernike);
  m_invariants[0] = m_invariants[1] = 0.0;
}

int CMoments::SetPictureInterface(CPictureInterface* pic) {
  m_picture = pic;
  m_width = pic ? pic->GetWidth() : 0;
  m_height = pic ? pic->GetHeight() : 0;
  // The ink sum comes first because m_m[0][0] is derived from it, and the centre point divides by
  // that moment.
  CalculateNoBlack();
  int r = CalculateGeneralMoments();
  CalculateCenterPoint();
  return r;
}

int CMoments::CalculateNoBlack() {
  m_noBlack = 0;
  if (!m_picture) return 0;
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x) {
      int v = m_picture->GetPixelValue(x, y);
      if (v >= 0) m_noBlack += v;
    }
  return m_noBlack;
}

int CMoments::CalculateGeneralMoments() {
  double area = static_cast<double>(m_width) * m_height;
  // A null or zero-area picture returns -1 before any moment is written.
  if (area == 0 || !m_picture) return -1;
  double sx = 0, sy = 0;
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x) {
      int v = m_picture->GetPixelValue(x, y);
      sx += static_cast<double>(v) * x;
      sy += static_cast<double>(v) * y;
    }
  m_m[0][0] = m_noBlack / area;
  m_m[1][0] = sx / area;
  m_m[0][1] = sy / area;
  return 0;
}

int CMoments::CalculateCenterPoint() {
  if (m_m[0][0] == 0) return -1;
  // The area cancels out: two pixels of value 1 at x = 2 and x = 4 give (6 / area) / (2 / area) =
  // 3.
  m_centerX = m_m[1][0] / m_m[0][0];
  m_centerY = m_m[0][1] / m_m[0][0];
  return 0;
}

double CMoments::GetGeneralMoment(int p, int q) const {
  if (p < 0 || q < 0 || p > 1 || q > 1) return 0.0;
  return m_m[p][q];
}

CPoint CMoments::GetCenterPoint() const { return CPoint(my_round(m_centerX), my_round(m_centerY)); }

void CMoments::CalculateZernike() { zernike(); }

int CMoments::factorial(int n) {
  unsigned int f = 1;  // wraps past 12! instead of overflowing
  for (int i = 2; i <= n; ++i) f *= static_cast<unsigned int>(i);
  return static_cast<int>(f);
}

// Zernike's radial polynomial; n - |m| must be even and not negative. For n = 2, m = 0 the terms
// are 2 ro^2 and -1.
double CMoments::r(int n, int m, double ro) const {
  int am = std::abs(m);
  double sum = 0.0;
  for (int s = 0; s <= (n - am) / 2; ++s) {
    double num = factorial(n - s);
    double den = static_cast<double>(factorial(s)) * factorial((n + am) / 2 - s) * factorial((n - am) / 2 - s);
    double term = num / den * std::pow(ro, n - 2 * s);
    sum += (s % 2) ? -term : term;
  }
  return sum;
}

// Fills the real and imaginary tables by (n, m) and appends the magnitudes in loop order, so
// m_zernike starts with (2, 0), (2, 2), (3, 1), (3, 3). Each moment is a full pass over the
// picture.
void CMoments::zernike() {
  m_zernikeCount = 0;
  std::memset(m_zernikeRe, 0, sizeof m_zernikeRe);
  std::memset(m_zernikeIm, 0, sizeof m_zernikeIm);
  if (!m_picture) return;
  int hw = m_width / 2, hh = m_height / 2;
  for (int n = 2; n <= kMaxOrder; ++n)
    for (int m = 0; m <= n; ++m) {
      // The radial polynomial exists only for an even n - m; the skipped table entries stay 0.
      if ((n - m) % 2) continue;
      double re = 0, im = 0;
      // Coordinates are centred on the picture. Below a width or height of 2 a loop has no steps,
      // so the divisions by hw and hh are not reached.
      for (double x = -hw; x < hw; x += 1)
        for (double y = -hh; y < hh; y += 1) {
          // Only a pixel value of exactly 1 contributes.
          if (m_picture->GetPixelValue(static_cast<int>(x + hw), static_cast<int>(y + hh)) != 1) continue;
          double theta = std::atan2(y, x);
          if (theta < 0) theta += 2 * kPi;
          // Each axis adds at most 1/4, so ro reaches at most about 0.707 and stays inside the
          // unit circle on which the polynomials are defined.
          double ro = std::sqrt(x * x / (4.0 * hw * hw) + y * y / (4.0 * hh * hh));
          double rr = r(n, m, ro);
          if (m) {
            re += rr * std::cos(m * theta);
            im += rr * std::sin(m * theta);
          } else {
            re += rr;
            im += rr;
          }
        }
      double real, imag;
      if (m) {
        // For n = 2 the factor is 6 / pi. The imaginary part takes the opposite sign, as the
        // moment uses the conjugate of the angular term.
        real = re * (2 + 2 * n) / kPi;
        imag = im * (-2 * n - 2) / kPi;
      } else {
        real = re / kPi;
        imag = im / kPi;
      }
      m_zernikeRe[n][m] = real;
      m_zernikeIm[n][m] = imag;
      m_zernike[m_zernikeCount++] = std::sqrt(real * real + imag * imag);
    }
}

// Takes the running index of the magnitudes, not an order; an index not yet filled gives 0.
double CMoments::GetZernikeMoment(int i) const {
  return (i >= 0 && i < m_zernikeCount) ? m_zernike[i] : 0.0;
}

// Gives the real part, with GetImageMoment giving the imaginary one. A pair with odd n - m passes
// the range check and reads 0.
double CMoments::GetZernikeMoment(int n, int m) const {
  if (n < 2 || n > kMaxOrder || m < 0 || m > n) return 0.0;
  return m_zernikeRe[n][m];
}

double CMoments::GetImageMoment(int n, int m) const {
  if (n < 2 || n > kMaxOrder || m < 0 || m > n) return 0.0;
  return m_zernikeIm[n][m];
}

// Distance from the middle as a share of the half-diagonal: in a 6 x 8 picture, pixel (0, 0) is 5
// / 5 = 1.
double CMoments::CalculateRo(int x, int y) const {
  double dy = y - m_height / 2, dx = x - m_width / 2;
  double norm = std::sqrt(m_height * 0.5 * m_height * 0.5 + m_width * 0.5 * m_width * 0.5);
  return norm == 0 ? 0.0 : std::sqrt(dy * dy + dx * dx) / norm;
}

// Here a is the row and b the column. The middle row returns 0 to avoid dividing by zero, and atan
// gives opposite directions the same angle.
double CMoments::CalculateAlpha(int a, int b) const {
  if (a == m_height / 2) return 0.0;
  return std::atan(static_cast<double>(b - m_width / 2) / (a - m_height / 2));
}

// Uses only the moments of orders 0 and 1, so CalculateZernike need not have run.
void CMoments::CalculateZernikeInvariants() {
  // The order-2 rotation invariants from the first moments; nothing reads
  // them.
  m_invariants[0] = 3.0 / 3.1415 * (2.0 * m_m[0][0] - 1.0);
  m_invariants[1] = 9.86902225 * (m_m[1][0] * m_m[1][0] + m_m[0][1] * m_m[0][1]);
}
