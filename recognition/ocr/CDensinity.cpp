/*
 * Reduces a picture to a k by k grid of mean pixel values, stored row by row and reallocated only
 * when the grid size changes.
 */
#include "recognition/ocr/CDensinity.h"

void CDensinity::Clear() {
  delete[] m_values;
  m_values = nullptr;
  m_size = 0;
}

void CDensinity::GetDensinity(CPictureInterface* pic, int k) {
  if (!pic || k <= 0) return;
  m_width = pic->GetWidth();
  m_height = pic->GetHeight();
  if (m_width * m_height < 2) return;
  // Cells are whole pixels: width 10 with k 4 gives cells 2 wide, leaving columns 8 and 9 unread.
  int cw = m_width / k, ch = m_height / k;
  if (!cw || !ch) return;
  if (m_size != k * k || !m_values) {
    Clear();
    m_size = k * k;
    m_values = new double[m_size];
  }
  for (int i = 0; i < m_size; ++i) m_values[i] = 0.0;
  for (int y = 0; y < ch * k; ++y)
    for (int x = 0; x < cw * k; ++x) m_values[k * (y / ch) + x / cw] += pic->GetPixelValue(x, y);
  for (int i = 0; i < m_size; ++i) m_values[i] /= static_cast<double>(cw * ch);
}
