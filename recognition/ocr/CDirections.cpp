/*
 * Measures how long the ink runs through each ink pixel are in four directions and condenses them
 * into a direction per pixel, maxima, cell means and stripe shares. CalculateDirections fills one
 * run map per direction through WalkLine, then derives the direction map, counts and maxima from
 * those maps. The getters only read these stored results, so a picture has to be set first; until
 * then they give zeros.
 */
#include "recognition/ocr/CDirections.h"

#include <algorithm>
#include <cstring>

// The sizes stay as they are. A null m_dir tells the getters that there are no results, and null
// pointers make CalculateDirections allocate again.
void CDirections::Clear() {
  delete[] m_dir;
  m_dir = nullptr;
  for (int*& map : m_maps) {
    delete[] map;
    map = nullptr;
  }
}

void CDirections::SetPictureInterface(CPictureInterface* pic, bool) {
  m_picture = pic;
  CalculateDirections();
}

void CDirections::WalkLine(CPoint p, int* map, int (CPictureInterface::*run)(CPoint&, CPoint&, CPoint&, int&),
                           int dx, int dy) {
  CPoint a, b;
  int len = 0;
  for (;;) {
    // A result of -1 ends the walk and 1 reports an ink run of len pixels starting at a; other
    // results are passed over. Each pixel of a run gets the whole length, so a run of 5 writes 5
    // five times.
    int v = (m_picture->*run)(p, a, b, len);
    if (v == -1) return;
    if (v == 1)
      for (int k = 0; k < len; ++k) {
        // A raw box reads one column and row beyond its width and height.
        int x = a.x + k * dx, y = a.y + k * dy;
        if (x >= 0 && y >= 0 && x < m_width && y < m_height) map[y * m_width + x] = len;
      }
    p = b;
  }
}

void CDirections::CalculateDirections() {
  if (!m_picture) return;
  int w = m_picture->GetWidth(), h = m_picture->GetHeight();
  // Arrays are reused while the size stays the same and replaced when it changes.
  if (w != m_width || h != m_height) {
    Clear();
    m_width = w;
    m_height = h;
  }
  size_t n = static_cast<size_t>(m_width) * m_height;
  if (!m_dir) m_dir = new int[n];
  for (int*& map : m_maps)
    if (!map) map = new int[n];
  // WalkLine writes only ink runs, so without this the values of the previous picture would remain
  // on paper pixels.
  for (int* map : m_maps) std::memset(map, 0, n * sizeof(int));
  for (int d = 0; d < 4; ++d) {
    m_count[d] = 0;
    m_max[d] = 0;
  }
  using Run = int (CPictureInterface::*)(CPoint&, CPoint&, CPoint&, int&);
  Run vertical = &CPictureInterface::GetVerticalLine, horizontal = &CPictureInterface::GetHorizontalLine;
  Run ne = &CPictureInterface::GetNELine, nw = &CPictureInterface::GetNWLine;
  for (int x = 0; x < m_width; ++x) WalkLine(CPoint(x, 0), m_maps[0], vertical, 0, 1);
  for (int y = 0; y < m_height; ++y) WalkLine(CPoint(0, y), m_maps[1], horizontal, 1, 0);
  // Diagonals start on two edges. Beginning at 1 keeps the corner (0, 0) from being walked twice;
  // the NW walks do the same with the bottom left corner.
  for (int y = 1; y < m_height; ++y) WalkLine(CPoint(0, y), m_maps[2], ne, 1, 1);
  for (int x = 0; x < m_width; ++x) WalkLine(CPoint(x, 0), m_maps[2], ne, 1, 1);
  for (int y = 0; y < m_height; ++y) WalkLine(CPoint(0, y), m_maps[3], nw, 1, -1);
  for (int x = 1; x < m_width; ++x) WalkLine(CPoint(x, m_height - 1), m_maps[3], nw, 1, -1);
  int size = 0;
  const int* grid = m_picture->Grid(size);
  // The grid is indexed column first with a single side length, so it serves only a square picture
  // of that size; otherwise each pixel is asked for.
  if (grid && (m_width != size || m_height != size)) grid = nullptr;
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x) {
      size_t i = static_cast<size_t>(y) * m_width + x;
      if ((grid ? grid[x * size + y] : m_picture->GetPixelValue(x, y)) != 1) {
        m_dir[i] = 0;
        continue;
      }
      int best = 0;
      for (int d = 1; d < 4; ++d)
        if (m_maps[d][i] > m_maps[best][i]) best = d;
      m_dir[i] = best + 1;
      m_count[best] += 1;
      // The maxima take in all four runs of the pixel, not only the winning one.
      for (int d = 0; d < 4; ++d) m_max[d] = std::max(m_max[d], m_maps[d][i]);
    }
}

void CDirections::GetMax(double out[4]) const {
  for (int d = 0; d < 4; ++d) out[d] = m_max[d];
}

int CDirections::GetDirection(int x, int y) const {
  if (!m_dir || x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
  return m_dir[y * m_width + x];
}

int CDirections::GetRun(int d, int x, int y) const {
  if (d < 1 || d > 4 || !m_maps[d - 1] || x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
  return m_maps[d - 1][y * m_width + x];
}

void CDirections::GetAvgDirection(int i, int j, int k, double out[4], CPictureInterface*) const {
  for (int d = 0; d < 4; ++d) out[d] = 0.0;
  if (k <= 0 || !m_dir) return;
  int cw = m_width / k, ch = m_height / k;
  if (!cw || !ch) return;
  for (int y = j * ch; y < (j + 1) * ch && y < m_height; ++y)
    for (int x = i * cw; x < (i + 1) * cw && x < m_width; ++x)
      for (int d = 0; d < 4; ++d) out[d] += m_maps[d][y * m_width + x];
  // The divisor counts paper too: in a 16 x 16 cell, 32 ink pixels with runs of 8 give 256 / 256 =
  // 1.
  for (int d = 0; d < 4; ++d) out[d] /= static_cast<double>(cw * ch);
}

// The ranges exclude x1 and y1 and are clipped to the picture. Paper does not count: 7 vertical
// and 3 horizontal pixels give 0.7, 0.3, 0, 0.
void CDirections::Proportion(int x0, int x1, int y0, int y1, double out[4]) const {
  for (int d = 0; d < 4; ++d) out[d] = 0.0;
  if (!m_dir) return;
  int ink = 0;
  for (int y = std::max(y0, 0); y < y1 && y < m_height; ++y)
    for (int x = std::max(x0, 0); x < x1 && x < m_width; ++x) {
      int d = m_dir[y * m_width + x];
      if (!d) continue;
      ++ink;
      out[d - 1] += 1;
    }
  if (!ink) return;
  for (int d = 0; d < 4; ++d) out[d] /= ink;
}

void CDirections::GetProportionFromHorizontalStripes(int s, int k, double out[4]) const {
  int sh = k > 0 ? m_height / k : 0;
  Proportion(0, m_width, s * sh, (s + 1) * sh, out);
}

void CDirections::GetProportionFromVerticalStripes(int s, int k, double out[4]) const {
  int sw = k > 0 ? m_width / k : 0;
  Proportion(s * sw, (s + 1) * sw, 0, m_height, out);
}
