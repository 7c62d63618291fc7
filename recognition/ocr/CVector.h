// CVector: a vector of doubles, the carrier of every feature vector from the
// feature extraction to the classifiers. A plain value: copies are deep.
//
// Indices are checked: a read outside 0 .. size - 1 answers 0.0 and a write
// there is ignored (operator[] then refers to a scratch element that reads
// 0.0 and whose writes are lost).
#pragma once

#include <ostream>

#include "framework/foundation/CObject.h"

class CVector : public CObject {
 public:
  CVector();
  explicit CVector(int n);                 // n zeros
  CVector(int n, const double* src);       // copied; zeros for a null src
  CVector(int n, const int* src);          // converted; zeros for a null src
  // n samples: element i = f(i (b - a) / (n - 1)). Fewer than 2 samples
  // cannot span the range: n < 2 gives an empty vector.
  CVector(int n, double (*f)(double), double a, double b);
  CVector(const CVector& v);
  ~CVector() override;

  CVector& operator=(const CVector& v);

  void Init(int n, const double* src);
  void Init(int n, const int* src);

  double GetA(int i) const;
  void SetA(int i, double v);
  // 1-based: element i - 1.
  double GetNA(int i) const { return GetA(i - 1); }
  void SetNA(int i, double v) { SetA(i - 1, v); }
  int GetSize() const { return m_size; }

  // Element offset + i.
  double& operator[](int i);
  double operator[](int i) const;
  void setOffset(int o) { m_offset = o; }

  // The first smallest (largest) element; 0.0 for an empty vector.
  double GetMinValue() const;
  double GetMaxValue() const;

  // Sum of v[i] w[i] over this vector's size.
  double scalar(const double* w) const;
  // Sum of (v[i] - o[i])^2 over the longer length, a missing element 0.
  double distance2(const CVector& o) const;
  double distance(const CVector& o) const;
  double Lenght(const CVector& o) const { return distance(o); }

  // Adds o element-wise over the common length; returns a copy.
  CVector operator+=(const CVector& o);
  // d = 0: unchanged, and the result is a zero vector of the same size;
  // d = 1: unchanged; else every element divided by d. Returns a copy.
  CVector operator/=(double d);

  // Writes the vector (operator<<) into path, truncating it; false when
  // the file cannot be written.
  bool saveToFile(const char* path) const;

  const double* GetData() const { return m_data; }

 private:
  int m_offset;
  int m_size;
  double* m_data;
  double m_outside;  // the scratch element of an index outside the vector
};

// Sum of a[i] b[i] over the shorter length.
double scalar(const CVector& a, const CVector& b);
// Element-wise over the common part; beyond it the longer operand's
// elements (negated when the longer one is b of the difference).
CVector operator+(const CVector& a, const CVector& b);
CVector operator-(const CVector& a, const CVector& b);
// Scales v itself by k and returns a copy of it.
CVector operator*(double k, CVector& v);
// The elements with the stream's formatting, separated by ",", then "\n".
std::ostream& operator<<(std::ostream& out, const CVector& v);
