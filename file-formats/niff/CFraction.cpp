/*
 * Fraction arithmetic built on one divisor loop: NWD feeds NWW, NWW gives Unify its denominator,
 * and sums and comparisons then work on the numerators alone.
 */
#include "file-formats/niff/CFraction.h"

unsigned int CFraction::NWD(unsigned int a, unsigned int b) const {
  if (a == 0) return b;
  if (b == 0) return a;
  // Subtraction by quotients: the same result as subtracting one at a time.
  while (a != b) {
    if (a > b) {
      // Dividing a - 1 leaves a remainder of 1 to b, so neither side reaches 0: 12 and 4 give 12 -
      // (11 / 4) * 4 = 4, and the loop ends.
      a -= ((a - 1) / b) * b;
    } else {
      b -= ((b - 1) / a) * a;
    }
  }
  return a;
}

unsigned int CFraction::NWW(unsigned int a, unsigned int b) const {
  if (a == 0 && b == 0) return 0;
  if (a == 0 || b == 0) return 0;
  return a * b / NWD(a, b);
}

void CFraction::Unify(CFraction& a, CFraction& b) const {
  const unsigned int common = NWW(a.m_nDen, b.m_nDen);
  // A zero denominator has no common multiple, and the divisions below would divide by zero.
  if (common == 0) return;
  a.m_nNum *= common / a.m_nDen;
  b.m_nNum *= common / b.m_nDen;
  a.m_nDen = b.m_nDen = common;
}

CFraction CFraction::operator+(CFraction f) const {
  CFraction a = *this;
  Unify(a, f);
  a.m_nNum += f.m_nNum;
  return a;
}

bool CFraction::operator<(CFraction f) const {
  CFraction a = *this;
  Unify(a, f);
  return a.m_nNum < f.m_nNum;
}

bool CFraction::operator==(CFraction f) const {
  CFraction a = *this;
  Unify(a, f);
  return a.m_nNum == f.m_nNum;
}

bool CFraction::Simplify() {
  if (m_nNum == 0 && m_nDen == 0) return false;
  const unsigned int d = NWD(m_nNum, m_nDen);
  if (d == 1) return false;
  m_nNum /= d;
  m_nDen /= d;
  return true;
}
