/*
 * Stretches an image to a 64 by 64 grid by nearest sampling, each axis with its own step, and
 * answers pixel and size queries from that grid while m_normalized is set. The base class must
 * take the image first, because the grid is filled from its limits.
 */
#include "recognition/ocr/CNormalizedPictureInterfaceOld.h"

#include <algorithm>
#include <cstring>

#include "recognition/ocr/MyRound.h"

namespace {

const int N = CNormalizedPictureInterfaceOld::kSize;

}  // namespace

CNormalizedPictureInterfaceOld::CNormalizedPictureInterfaceOld() : m_normalized(true) {
  std::memset(m_picture, 0, sizeof m_picture);
}

int CNormalizedPictureInterfaceOld::LoadImage(const char*) {
  Normalization();
  return 1;
}

void CNormalizedPictureInterfaceOld::SetImage(CImage* img, CRect& r) {
  CPictureInterfaceOld::SetImage(img, r);
  Normalization();
}

int CNormalizedPictureInterfaceOld::GetPixelValue(int x, int y) {
  if (!m_normalized) return CPictureInterfaceOld::GetPixelValue(x, y);
  if (x < 0 || y < 0 || x >= N || y >= N) return -1;
  return m_picture[x * N + y];
}

int CNormalizedPictureInterfaceOld::GetWidth() { return m_normalized ? N : CPictureInterfaceOld::GetWidth(); }

int CNormalizedPictureInterfaceOld::GetHeight() { return m_normalized ? N : CPictureInterfaceOld::GetHeight(); }

void CNormalizedPictureInterfaceOld::Normalization() {
  bool was = m_normalized;
  m_normalized = false;
  // At least 1, so a box whose limits coincide still gives a step above zero.
  int w = std::max(m_lastX - m_firstX, 1), h = std::max(m_lastY - m_firstY, 1);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      // With w = 32, grid column 10 reads source column 5.
      int sy = my_round(0.015625 * h * y), sx = my_round(x * (w * 0.015625));
      m_picture[x * N + y] = GetPixel(sx + m_firstX, sy + m_firstY) == 255 ? 0 : 1;
    }
  m_normalized = was;
}

void CNormalizedPictureInterfaceOld::SetCenterPoint(CPoint& p) {
  int old[N * N];
  std::memcpy(old, m_picture, sizeof old);
  for (int x = 0; x < N; ++x)
    for (int y = 0; y < N; ++y) {
      // For p = (20, 40), the old cell (20, 40) moves to (32, 32).
      int sx = x + p.x - 32, sy = y + p.y - 32;
      m_picture[x * N + y] = (sx >= 0 && sy >= 0 && sx < N && sy < N) ? old[sx * N + sy] : 0;
    }
}
