/*
 * Measures how far the ink lies from one edge of a picture. The four direction methods share
 * Compute, which sizes the array, asks the picture for the run starting at each edge pixel and
 * keeps the shortest blank run of each group. Results stay until the next computation, SetSize or
 * Clear.
 */
#include "recognition/ocr/CPeripheral.h"

#include <algorithm>
#include <climits>

void CPeripheral::Clear() {
  delete[] m_values;
  m_values = nullptr;
  m_size = 0;
}

void CPeripheral::SetSize(int n) {
  if (n == m_size && m_values) return;
  Clear();
  if (n <= 0) return;
  m_size = n;
  m_values = new int[n]();
}

// The range is clipped to the table, and one with nothing left inside gives 0.
int CPeripheral::GetPeripheral(int i, int n) const {
  int best = INT_MAX;
  for (int k = std::max(i, 0); k < i + n && k < m_size; ++k) best = std::min(best, m_values[k]);
  return best == INT_MAX ? 0 : best;
}

void CPeripheral::Compute(CPictureInterface* pic, int d, bool vertical, bool fromEnd) {
  if (!pic || d <= 0) return;
  m_width = pic->GetWidth();
  m_height = pic->GetHeight();
  int lines = vertical ? m_width : m_height;
  SetSize(lines / d);
  CPoint a, b;
  int len = 0;
  for (int line = 0; line < m_size * d; ++line) {
    int g = line / d;
    CPoint p = vertical ? CPoint(line, fromEnd ? m_height - 1 : 0) : CPoint(fromEnd ? m_width - 1 : 0, line);
    int v = vertical ? pic->GetVerticalLine(p, a, b, len) : pic->GetHorizontalLine(p, a, b, len);
    if (v != 0) {
      // Ink on the edge: the group touches it; the rest of it is skipped.
      m_values[g] = 0;
      line = g * d + d - 1;
      continue;
    }
    // A group's first line overwrites, because SetSize keeps old values when the size is
    // unchanged.
    m_values[g] = (line % d == 0) ? len : std::min(m_values[g], len);
  }
}

void CPeripheral::GetPeripheralN(CPictureInterface* pic, int d) { Compute(pic, d, true, false); }

void CPeripheral::GetPeripheralS(CPictureInterface* pic, int d) { Compute(pic, d, true, true); }

void CPeripheral::GetPeripheralW(CPictureInterface* pic, int d) { Compute(pic, d, false, false); }

void CPeripheral::GetPeripheralE(CPictureInterface* pic, int d) { Compute(pic, d, false, true); }
