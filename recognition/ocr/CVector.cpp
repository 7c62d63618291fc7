/*
 * Holds a heap array of doubles that each vector owns alone; constructors and assignment go
 * through Init, which replaces the array. The member and free operators differ in how they treat
 * unequal lengths: some stop at the shorter vector, others read the missing elements as zero
 * through GetA. An offset set on a vector affects operator[] only and is not copied.
 */
#include "recognition/ocr/CVector.h"

#include <algorithm>
#include <cmath>
#include <fstream>

CVector::CVector() : m_offset(0), m_size(0), m_data(nullptr), m_outside(0.0) {}

CVector::CVector(int n) : CVector() { Init(n, static_cast<const double*>(nullptr)); }

CVector::CVector(int n, const double* src) : CVector() { Init(n, src); }

CVector::CVector(int n, const int* src) : CVector() { Init(n, src); }

CVector::CVector(int n, double (*f)(double), double a, double b) : CVector() {
  // The sampling step divides by n - 1, so this test also keeps the divisor from being zero.
  if (n < 2 || !f) return;
  Init(n, static_cast<const double*>(nullptr));
  for (int i = 0; i < n; ++i) m_data[i] = f(i * (b - a) / (n - 1));
}

CVector::CVector(const CVector& v) : CVector() { Init(v.m_size, v.m_data); }

CVector::~CVector() { delete[] m_data; }

CVector& CVector::operator=(const CVector& v) {
  // Init frees the old array before it reads the source, so self-assignment would read freed
  // memory without this test.
  if (this != &v) Init(v.m_size, v.m_data);
  return *this;
}

// For the same reason src must not point into this vector's own array. A negative n counts as 0
// and leaves a null array.
void CVector::Init(int n, const double* src) {
  delete[] m_data;
  m_data = nullptr;
  m_size = std::max(n, 0);
  if (!m_size) return;
  m_data = new double[m_size];
  for (int i = 0; i < m_size; ++i) m_data[i] = src ? src[i] : 0.0;
}

void CVector::Init(int n, const int* src) {
  // The double overload allocates and zeroes first, so a null src needs no further work.
  Init(n, static_cast<const double*>(nullptr));
  if (src)
    for (int i = 0; i < m_size; ++i) m_data[i] = src[i];
}

double CVector::GetA(int i) const { return (i >= 0 && i < m_size) ? m_data[i] : 0.0; }

void CVector::SetA(int i, double v) {
  if (i >= 0 && i < m_size) m_data[i] = v;
}

double& CVector::operator[](int i) {
  int k = m_offset + i;
  if (k >= 0 && k < m_size) return m_data[k];
  // Cleared on each access outside the vector, so a value written through an earlier stray
  // reference does not show up in a later read.
  m_outside = 0.0;
  return m_outside;
}

double CVector::operator[](int i) const { return GetA(m_offset + i); }

double CVector::GetMinValue() const {
  if (!m_size) return 0.0;
  return *std::min_element(m_data, m_data + m_size);
}

double CVector::GetMaxValue() const {
  if (!m_size) return 0.0;
  return *std::max_element(m_data, m_data + m_size);
}

double CVector::scalar(const double* w) const {
  double s = 0.0;
  if (!w) return s;
  // w carries no length and must hold at least m_size elements.
  for (int i = 0; i < m_size; ++i) s += m_data[i] * w[i];
  return s;
}

double CVector::distance2(const CVector& o) const {
  int n = std::max(m_size, o.m_size);
  double s = 0.0;
  for (int i = 0; i < n; ++i) {
    // GetA supplies 0.0 past the end of the shorter vector: (1, 2) against (1, 2, 3) gives 9.
    double d = GetA(i) - o.GetA(i);
    s += d * d;
  }
  return s;
}

double CVector::distance(const CVector& o) const { return std::sqrt(distance2(o)); }

CVector CVector::operator+=(const CVector& o) {
  int n = std::min(m_size, o.m_size);
  // Elements past the common length stay: (1, 2, 3) += (10, 20) gives (11, 22, 3).
  for (int i = 0; i < n; ++i) m_data[i] += o.m_data[i];
  return *this;
}

CVector CVector::operator/=(double d) {
  if (d == 0.0) return CVector(m_size);
  if (d != 1.0)
    for (int i = 0; i < m_size; ++i) m_data[i] /= d;
  return *this;
}

bool CVector::saveToFile(const char* path) const {
  if (!path) return false;
  std::ofstream out(path, std::ios::out | std::ios::trunc);
  if (!out) return false;
  out << *this;
  return static_cast<bool>(out);
}

double scalar(const CVector& a, const CVector& b) {
  int n = std::min(a.GetSize(), b.GetSize());
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += a.GetA(i) * b.GetA(i);
  return s;
}

CVector operator+(const CVector& a, const CVector& b) {
  int n = std::max(a.GetSize(), b.GetSize());
  CVector r(n);
  for (int i = 0; i < n; ++i) r.SetA(i, a.GetA(i) + b.GetA(i));
  return r;
}

CVector operator-(const CVector& a, const CVector& b) {
  int n = std::max(a.GetSize(), b.GetSize());
  CVector r(n);
  for (int i = 0; i < n; ++i) r.SetA(i, a.GetA(i) - b.GetA(i));
  return r;
}

CVector operator*(double k, CVector& v) {
  for (int i = 0; i < v.GetSize(); ++i) v.SetA(i, k * v.GetA(i));
  return v;
}

std::ostream& operator<<(std::ostream& out, const CVector& v) {
  for (int i = 0; i < v.GetSize(); ++i) {
    if (i) out << ',';
    out << v.GetA(i);
  }
  return out << '\n';
}
