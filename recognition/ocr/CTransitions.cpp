/*
 * Counts ink runs by stepping along each line of a picture from one run to the next. Rows and
 * columns share m_runs, so the per-line counts belong to the direction measured last, while the
 * two totals are kept apart.
 */
#include "recognition/ocr/CTransitions.h"

void CTransitions::Clear() {
  delete[] m_runs;
  m_runs = nullptr;
  m_size = 0;
}

int CTransitions::Count(CPictureInterface* pic, bool rows) {
  if (!pic) return 0;
  m_width = pic->GetWidth();
  m_height = pic->GetHeight();
  int lines = rows ? m_height : m_width;
  if (lines != m_size || !m_runs) {
    Clear();
    m_size = lines;
    m_runs = new int[lines]();
  }
  int total = 0;
  CPoint a, b;
  int len = 0;
  for (int line = 0; line < lines; ++line) {
    m_runs[line] = 0;
    CPoint p = rows ? CPoint(0, line) : CPoint(line, 0);
    for (;;) {
      int v = rows ? pic->GetHorizontalLine(p, a, b, len) : pic->GetVerticalLine(p, a, b, len);
      // -1 ends the line; otherwise b starts the next step, so "#.##" counts 2.
      if (v == -1) break;
      if (v == 1) {
        ++m_runs[line];
        ++total;
      }
      p = b;
    }
  }
  return total;
}

void CTransitions::GetHorizontalTransitions(CPictureInterface* pic) { m_horizontal = Count(pic, true); }

void CTransitions::GetVerticalTransitions(CPictureInterface* pic) { m_vertical = Count(pic, false); }
