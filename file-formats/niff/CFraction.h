// CFraction: an exact fraction of two unsigned 32-bit numbers, the time of
// the NIFF export (a whole note is 1). Arithmetic wraps in 32 bits and
// nothing is reduced until Simplify; sums and comparisons bring both sides
// to their least common denominator first (so 2/4 == 1/2, and -1/1, whose
// numerator is the largest unsigned value, compares above every duration).
#pragma once

class CFraction {
 public:
  CFraction() = default;
  CFraction(unsigned int numerator, unsigned int denominator) : m_nNum(numerator), m_nDen(denominator) {}

  unsigned int Num() const { return m_nNum; }
  unsigned int Den() const { return m_nDen; }

  CFraction& operator*=(unsigned int k) {
    m_nNum *= k;
    return *this;
  }
  CFraction& operator*=(const CFraction& f) {
    m_nNum *= f.m_nNum;
    m_nDen *= f.m_nDen;
    return *this;
  }
  CFraction operator*(const CFraction& f) const { return CFraction(m_nNum * f.m_nNum, m_nDen * f.m_nDen); }
  void Reverse() {
    const unsigned int n = m_nNum;
    m_nNum = m_nDen;
    m_nDen = n;
  }

  // Greatest common divisor by repeated subtraction; b when a is 0, a when
  // b is 0.
  unsigned int NWD(unsigned int a, unsigned int b) const;
  // Least common multiple a x b / NWD (32-bit product); 0 when one is 0.
  unsigned int NWW(unsigned int a, unsigned int b) const;
  // Both to the common denominator.
  void Unify(CFraction& a, CFraction& b) const;

  CFraction operator+(CFraction f) const;
  CFraction& operator+=(CFraction f) { return *this = *this + f; }
  bool operator<(CFraction f) const;
  bool operator>(CFraction f) const { return f < *this; }
  bool operator==(CFraction f) const;
  bool operator!=(CFraction f) const { return !(*this == f); }
  // Divides both by their NWD; false (unchanged) when that is 1. 0/d gives
  // 0/1, n/0 gives 1/0.
  bool Simplify();

 private:
  unsigned int m_nNum = 0;
  unsigned int m_nDen = 1;
};

inline CFraction operator*(const CFraction& f, unsigned int k) { return CFraction(f.Num() * k, f.Den()); }
inline CFraction operator*(unsigned int k, const CFraction& f) { return CFraction(f.Num() * k, f.Den()); }
