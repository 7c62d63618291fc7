/*
 * Stores a matrix in one owned array and inverts triangular and symmetric positive definite
 * matrices. Construction with data, copying and assignment go through Init, which replaces the
 * array. Inverse chooses a route by testing the shape, and each route ends in InverseUpper:
 * directly, on a transpose, or on the transposed Cholesky factor. Results are built from
 * zero-filled matrices, so elements that are not written stay 0.
 */
#include "recognition/ocr/CMatrix.h"

#include <algorithm>
#include <cmath>

namespace {

// A pivot of the factorisation counts as not positive when it is no more
// than this share of its diagonal element: what rounding leaves of a zero.
const double kPivotTolerance = 1e-12;
// Symmetry is judged to this share of the larger element.
const double kSymmetryTolerance = 1e-12;

}  // namespace

// The other constructors delegate to this one because Init deletes m_data, which must be null by
// then.
CMatrix::CMatrix() : m_sizeX(0), m_sizeY(0), m_data(nullptr) {}

CMatrix::CMatrix(int sx, int sy) : CMatrix() { Init(sx, sy, nullptr); }

CMatrix::CMatrix(int sx, int sy, const double* src) : CMatrix() { Init(sx, sy, src); }

CMatrix::CMatrix(const CVector& v) : CMatrix() { Init(1, v.GetSize(), v.GetData()); }

CMatrix::CMatrix(const CMatrix& m) : CMatrix() { Init(m.m_sizeX, m.m_sizeY, m.m_data); }

CMatrix::~CMatrix() { delete[] m_data; }

CMatrix& CMatrix::operator=(const CMatrix& m) {
  // Without the self-assignment test, Init would delete the array it is about to copy from.
  if (this != &m) Init(m.m_sizeX, m.m_sizeY, m.m_data);
  return *this;
}

// Replaces size and contents. src must hold sx * sy values and must not point into this matrix's
// own array, which is freed first. A size of zero or less leaves an empty 0 x 0 matrix.
void CMatrix::Init(int sx, int sy, const double* src) {
  delete[] m_data;
  m_data = nullptr;
  m_sizeX = m_sizeY = 0;
  if (sx <= 0 || sy <= 0) return;
  m_sizeX = sx;
  m_sizeY = sy;
  int n = sx * sy;
  m_data = new double[n];
  for (int i = 0; i < n; ++i) m_data[i] = src ? src[i] : 0.0;
}

double CMatrix::GetA(int x, int y) const {
  if (!m_data || x < 0 || y < 0 || x >= m_sizeX || y >= m_sizeY) return 0.0;
  return m_data[x + y * m_sizeX];
}

void CMatrix::SetA(int x, int y, double v) {
  if (!m_data || x < 0 || y < 0 || x >= m_sizeX || y >= m_sizeY) return;
  m_data[x + y * m_sizeX] = v;
}

CVector CMatrix::GetColumn(int col) const {
  if (col < 0 || col >= m_sizeX) return CVector();
  CVector v(m_sizeY);
  for (int i = 0; i < m_sizeY; ++i) v.SetA(i, GetA(i, col));
  return v;
}

// For a matrix that is not square the surplus elements read outside it and become 0: a 2 x 3
// matrix gives three elements, the last one 0.
CVector CMatrix::Diagonal() const {
  int n = std::max(m_sizeX, m_sizeY);
  CVector v(n);
  for (int i = 0; i < n; ++i) v.SetA(i, GetA(i, i));
  return v;
}

// Changes this matrix but returns a copy, so a further operation chained onto the result does not
// reach the original.
CMatrix CMatrix::operator*=(double k) {
  for (int i = 0; i < m_sizeX * m_sizeY; ++i) m_data[i] *= k;
  return *this;
}

CMatrix CMatrix::operator/=(double k) {
  if (k != 0.0)
    for (int i = 0; i < m_sizeX * m_sizeY; ++i) m_data[i] /= k;
  return *this;
}

// With unequal sizes the matrix takes the larger width and the smaller height: 2 x 3 plus 3 x 2
// becomes 3 x 2.
CMatrix CMatrix::operator+=(const CMatrix& b) {
  if (m_sizeX == b.m_sizeX && m_sizeY == b.m_sizeY) {
    for (int i = 0; i < m_sizeX * m_sizeY; ++i) m_data[i] += b.m_data[i];
  } else {
    *this = *this + b;
  }
  return *this;
}

void CMatrix::Transpose(CMatrix& out) const {
  // Built in a temporary, so out may be this same matrix.
  CMatrix t(m_sizeY, m_sizeX);
  for (int y = 0; y < m_sizeY; ++y)
    for (int x = 0; x < m_sizeX; ++x) t.SetA(y, x, GetA(x, y));
  out = t;
}

// Works column by column and reads only the diagonal and the elements below it, so symmetry is the
// caller's business. For rows (4, 2) and (2, 5), L has rows (2, 0) and (1, 2), and det is 4 * 4 =
// 16.
bool CMatrix::Factorise(CMatrix& L, double& det) const {
  int n = m_sizeX;
  bool positive = true;
  L = CMatrix(n, n);
  det = 1.0;
  for (int k = 0; k < n; ++k) {
    double d = GetA(k, k);
    for (int j = 0; j < k; ++j) d -= L.GetA(j, k) * L.GetA(j, k);
    // The test is relative to the diagonal element. Rows (1, 1) and (1, 1) leave a second pivot of
    // 0: the result is false, yet L is completed with 1e-5 so that later divisions stay defined.
    if (d <= kPivotTolerance * std::fabs(GetA(k, k))) positive = false;
    L.SetA(k, k, d > 0 ? std::sqrt(d) : 1e-5);
    for (int i = k + 1; i < n; ++i) {
      double s = GetA(k, i);
      for (int j = 0; j < k; ++j) s -= L.GetA(j, k) * L.GetA(j, i);
      L.SetA(k, i, s / L.GetA(k, k));
    }
    det *= L.GetA(k, k) * L.GetA(k, k);
  }
  return positive;
}

double CMatrix::Banachiewicz(CMatrix& L) const {
  if (m_sizeX != m_sizeY) return 0.0;
  double det = 0.0;
  // The verdict on the pivots is dropped here, so a matrix that is not positive definite still
  // yields an L and a product.
  Factorise(L, det);
  return det;
}

// Compares with exactly 0. A diagonal matrix passes both triangular tests, and Inverse then takes
// the upper route.
bool CMatrix::IsUpperTriangular() const {
  for (int y = 0; y < m_sizeY; ++y)
    for (int x = 0; x < y && x < m_sizeX; ++x)
      if (GetA(x, y) != 0.0) return false;
  return true;
}

bool CMatrix::IsLowerTriangular() const {
  for (int y = 0; y < m_sizeY; ++y)
    for (int x = y + 1; x < m_sizeX; ++x)
      if (GetA(x, y) != 0.0) return false;
  return true;
}

bool CMatrix::IsSymmetric() const {
  for (int y = 0; y < m_sizeY; ++y)
    for (int x = y + 1; x < m_sizeX; ++x) {
      double a = GetA(x, y), b = GetA(y, x);
      if (std::fabs(a - b) > kSymmetryTolerance * std::max(std::fabs(a), std::fabs(b))) return false;
    }
  return true;
}

// Solves each row from the diagonal to the right, using the elements already found in that row.
// Rows (2, 1) and (0, 4) give (0.5, -0.125) and (0, 0.25), with the result 0.125. out must be a
// different matrix, as it is cleared first.
double CMatrix::InverseUpper(CMatrix& out) const {
  int n = m_sizeX;
  out = CMatrix(n, n);
  for (int i = 0; i < n; ++i)
    if (GetA(i, i) == 0.0) return 0.0;  // singular: out stays zero
  double det = 1.0;
  for (int i = 0; i < n; ++i) {
    out.SetA(i, i, 1.0 / GetA(i, i));
    for (int j = i + 1; j < n; ++j) {
      double s = 0.0;
      for (int k = i; k < j; ++k) s += out.GetA(k, i) * GetA(j, k);
      out.SetA(j, i, -s / GetA(j, j));
    }
    det *= out.GetA(i, i);
  }
  return det;
}

// out is cleared before the elements are read, so it must not be this matrix.
double CMatrix::Inverse(CMatrix& out) const {
  out = CMatrix(m_sizeX, m_sizeY);
  if (m_sizeX != m_sizeY || !m_data) return 0.0;
  if (IsUpperTriangular()) return InverseUpper(out);
  if (IsLowerTriangular()) {
    // The inverse of a transpose is the transpose of the inverse, with the same determinant, so
    // the upper routine serves here as well.
    CMatrix t, ti;
    Transpose(t);
    double det = t.InverseUpper(ti);
    ti.Transpose(out);
    return det;
  }
  CMatrix L;
  double det = 0.0;
  // Symmetry must be tested first, since Factorise looks at one half only. The test on det also
  // catches a product of small pivots that underflows to 0.
  if (!IsSymmetric() || !Factorise(L, det) || det == 0.0) return 0.0;
  CMatrix li, lit;
  CMatrix t;
  L.Transpose(t);
  t.InverseUpper(lit);  // (L^-1)^T
  lit.Transpose(li);    // L^-1
  // From A = L L^T follows A^-1 = (L^-1)^T L^-1, so the order of the factors matters.
  out = lit * li;
  return 1.0 / det;
}

CMatrix operator+(const CMatrix& a, const CMatrix& b) {
  int sx = std::max(a.GetSizeX(), b.GetSizeX()), sy = std::min(a.GetSizeY(), b.GetSizeY());
  CMatrix r(sx, sy);
  for (int y = 0; y < sy; ++y)
    for (int x = 0; x < sx; ++x) r.SetA(x, y, a.GetA(x, y) + b.GetA(x, y));
  return r;
}

CMatrix operator*(const CVector& a, const CVector& b) {
  CMatrix r(b.GetSize(), a.GetSize());
  for (int y = 0; y < a.GetSize(); ++y)
    for (int x = 0; x < b.GetSize(); ++x) r.SetA(x, y, a.GetA(y) * b.GetA(x));
  return r;
}

CMatrix operator*(const CMatrix& a, const CMatrix& b) {
  CMatrix r(b.GetSizeX(), a.GetSizeY());
  // Rows of a are paired with columns of b, so the width of a must equal the height of b.
  if (a.GetSizeX() != b.GetSizeY()) return r;
  for (int y = 0; y < a.GetSizeY(); ++y)
    for (int x = 0; x < b.GetSizeX(); ++x) {
      double s = 0.0;
      for (int k = 0; k < a.GetSizeX(); ++k) s += a.GetA(k, y) * b.GetA(x, k);
      r.SetA(x, y, s);
    }
  return r;
}

std::ostream& operator<<(std::ostream& out, const CMatrix& m) {
  for (int y = 0; y < m.GetSizeY(); ++y) {
    for (int x = 0; x < m.GetSizeX(); ++x) out << m.GetA(x, y) << '\t';
    out << '\n';
  }
  return out;
}
