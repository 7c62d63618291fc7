/*
 * Sums a picture's ink along columns or rows and averages it over groups of d lines. Both public
 * projections run Compute, which sizes the array, fills it group by group and scales each group at
 * its last line.
 */
#include "recognition/ocr/CProjection.h"

void CProjection::Clear() {
  delete[] m_values;
  m_values = nullptr;
  m_size = 0;
}

void CProjection::SetSize(int n) {
  if (n == m_size && m_values) return;
  Clear();
  if (n <= 0) return;
  m_size = n;
  m_values = new int[n]();
}

void CProjection::Compute(CPictureInterface* pic, int d, bool columns) {
  if (!pic || d <= 0) return;
  m_width = pic->GetWidth();
  m_height = pic->GetHeight();
  int lines = columns ? m_width : m_height, across = columns ? m_height : m_width;
  // Lines left over after the last full group are not read: width 25 with d = 4 gives 6 groups and
  // skips column 24.
  SetSize(lines / d);
  // The normalised grid is summed where it lies, without a call a pixel.
  int size = 0;
  const int* grid = pic->Grid(size);
  if (grid && (m_width != size || m_height != size)) grid = nullptr;
  for (int line = 0; line < m_size * d; ++line) {
    int g = line / d;
    // SetSize keeps the old array when the size is unchanged, so earlier sums must be cleared
    // here.
    if (line % d == 0) m_values[g] = 0;
    if (grid && columns)
      for (int k = 0; k < across; ++k) m_values[g] += grid[line * size + k];
    else if (grid)
      for (int k = 0; k < across; ++k) m_values[g] += grid[k * size + line];
    else
      for (int k = 0; k < across; ++k) m_values[g] += columns ? pic->GetPixelValue(line, k) : pic->GetPixelValue(k, line);
    if (line % d == d - 1) m_values[g] /= d;
  }
}

void CProjection::GetVerticalProjection(CPictureInterface* pic, int d) { Compute(pic, d, true); }

void CProjection::GetHorizontalProjection(CPictureInterface* pic, int d) { Compute(pic, d, false); }
