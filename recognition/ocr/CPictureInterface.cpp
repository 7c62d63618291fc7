/*
 * Presents a box of an image as ink and blank pixels, measures straight runs in it and narrows it.
 * GetPixel works in image coordinates, while GetPixelValue adds the box corner, so the pixel walk
 * in Run and FarestPoint count from that corner. The limit methods change the box in place, which
 * shifts what later reads see.
 */
#include "recognition/ocr/CPictureInterface.h"

#include <algorithm>
#include <cmath>

#include "recognition/ocr/MyRound.h"

CPictureInterface::CPictureInterface()
    : m_width(0), m_height(0), m_firstX(0), m_firstY(0), m_lastX(0), m_lastY(0), m_image(nullptr),
      m_boxCenter(0, 0), m_farthest(0, 0), m_centroid(0, 0), m_refCentroid(0, 0) {}

// Copies size and box but not the image, so GetPixel returns -1 on the copy until SetImage is
// called.
CPictureInterface::CPictureInterface(const CPictureInterface& o) : CPictureInterface() {
  m_width = o.m_width;
  m_height = o.m_height;
  m_firstX = o.m_firstX;
  m_firstY = o.m_firstY;
  m_lastX = o.m_lastX;
  m_lastY = o.m_lastY;
}

int CPictureInterface::LoadImage(const char*, int) { return 1; }

// Stores the pointer itself, so the image must outlive its use here. Of r, just the size counts;
// the corner comes from x0 and y0.
void CPictureInterface::SetImage(CImage* img, CRect& r, int x0, int y0) {
  m_image = img;
  m_width = r.Width();
  m_height = r.Height();
  m_firstX = x0;
  m_firstY = y0;
  m_lastX = x0 + m_width - 1;
  m_lastY = y0 + m_height - 1;
}

int CPictureInterface::GetPixel(int x, int y) const {
  if (!m_image || x < m_firstX || x > m_lastX || y < m_firstY || y > m_lastY) return -1;
  return m_image->GetAtXY(x, y) ? 0 : 255;
}

int CPictureInterface::GetPixelValue(int x, int y) {
  int v = GetPixel(x + m_firstX, y + m_firstY);
  return v < 0 ? -1 : (v == 0 ? 1 : 0);
}

int CPictureInterface::GetWidth() { return std::max(m_lastX - m_firstX, 1); }

int CPictureInterface::GetHeight() { return std::max(m_lastY - m_firstY, 1); }

void CPictureInterface::CalculateLimits() {
  m_firstX = m_firstY = 0;
  m_lastX = m_width - 1;
  m_lastY = m_height - 1;
}

// Narrows the box itself and returns the new limit. Columns 0 to 9 become 0 to 4; getSecondPart on
// the same full box gives 4 to 9, sharing column 4. Called one after the other, the second would
// halve the half.
int CPictureInterface::getFirstPart() { return m_lastX = (m_firstX + m_lastX) / 2; }

int CPictureInterface::getSecondPart() { return m_firstX = (m_firstX + m_lastX) / 2; }

int CPictureInterface::SetPixel(int, int, int) { return 0; }

int CPictureInterface::Run(CPoint& p, CPoint& a, CPoint& b, int& len, int dx, int dy) {
  int size = 0;
  if (const int* grid = Grid(size)) {
    // The same walk on the grid itself, without a virtual call or a bounds
    // test a pixel: how far the grid reaches each way is known beforehand.
    len = 0;
    a = b = p;
    if (p.x < 0 || p.y < 0 || p.x >= size || p.y >= size) return -1;
    // Positions from p on, p included, inside the grid in direction (sx, sy).
    auto reach = [size](int x, int y, int sx, int sy) {
      // On a diagonal the nearer border decides: size 10, start (7, 1), direction (1, -1) gives
      // min(3, 2) = 2.
      int n = size;
      if (sx > 0) n = std::min(n, size - x);
      if (sx < 0) n = std::min(n, x + 1);
      if (sy > 0) n = std::min(n, size - y);
      if (sy < 0) n = std::min(n, y + 1);
      return n;
    };
    const int* at = grid + p.x * size + p.y;
    const int v = *at;
    if (v == -1) return v;
    // The grid is stored column by column, so a step in x moves a whole size and a step in y moves
    // one.
    const int step = dx * size + dy;
    const int ahead = reach(p.x, p.y, dx, dy), behind = reach(p.x, p.y, -dx, -dy);
    int forward = 1;
    while (forward < ahead && at[forward * step] == v) ++forward;
    int back = 1;
    while (back < behind && at[-back * step] == v) ++back;
    b.x = p.x + forward * dx;
    b.y = p.y + forward * dy;
    a.x = p.x - (back - 1) * dx;
    a.y = p.y - (back - 1) * dy;
    // Both counts include p, hence the minus one.
    len = forward + back - 1;
    return v;
  }
  int v = GetPixelValue(p.x, p.y);
  len = 0;
  a = b = p;
  // Needed before the loops: outside pixels also read -1, so a walk along them would not stop.
  if (v == -1) return v;
  while (GetPixelValue(b.x, b.y) == v) {
    b.x += dx;
    b.y += dy;
    ++len;
  }
  while (GetPixelValue(a.x, a.y) == v) {
    a.x -= dx;
    a.y -= dy;
    ++len;
  }
  a.x += dx;
  a.y += dy;
  --len;
  return v;
}

int CPictureInterface::GetHorizontalLine(CPoint& p, CPoint& a, CPoint& b, int& len) {
  return Run(p, a, b, len, 1, 0);
}

int CPictureInterface::GetVerticalLine(CPoint& p, CPoint& a, CPoint& b, int& len) {
  return Run(p, a, b, len, 0, 1);
}

int CPictureInterface::GetNELine(CPoint& p, CPoint& a, CPoint& b, int& len) { return Run(p, a, b, len, 1, 1); }

int CPictureInterface::GetNWLine(CPoint& p, CPoint& a, CPoint& b, int& len) { return Run(p, a, b, len, 1, -1); }

void CPictureInterface::TrimRows(int t) {
  auto qualifies = [&](int row) {
    int ink = 0;
    for (int x = m_firstX; x <= m_lastX; ++x)
      if (GetPixel(x, row) != 255) ++ink;  // outside the box counts as ink
    return ink > t;
  };
  // Both scans take their offsets from the old top row, so m_firstY moves last. If no row has more
  // than t ink pixels, the box ends up empty: rows 5 to 9 become top 9, bottom 4.
  int span = m_lastY - m_firstY;
  int top = 0;
  while (top < span && !qualifies(m_firstY + top)) ++top;
  for (int r = span; r >= 0; --r) {
    if (qualifies(m_firstY + r)) break;
    --m_lastY;
  }
  m_firstY += top;
}

void CPictureInterface::CalculateVerticalLimits() { TrimRows(std::min(my_round(0.1 * (m_lastX - m_firstX)), 3)); }

CPoint CPictureInterface::FarestPoint(CPoint c, double& d) {
  CPoint best = c;
  long long bestD = 0;
  int w = GetWidth(), h = GetHeight();
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) {
      if (GetPixelValue(x, y) != 1) continue;
      long long dx = c.x - x, dy = c.y - y, q = dx * dx + dy * dy;
      // Squared distances are compared, leaving one square root at the end. Ties keep the pixel
      // met first; without ink the result is c with distance 0.
      if (q > bestD) {
        bestD = q;
        best = CPoint(x, y);
      }
    }
  d = std::sqrt(static_cast<double>(bestD));
  return best;
}
