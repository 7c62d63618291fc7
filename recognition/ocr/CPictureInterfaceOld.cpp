/*
 * Presents a whole image as one character's box: SetImage takes the limits from the image's size,
 * and GetPixelValue shifts its coordinates by the first corner and recodes what GetPixel answers.
 */
#include "recognition/ocr/CPictureInterfaceOld.h"

int CPictureInterfaceOld::LoadImage(const char*, int) { return 1; }

void CPictureInterfaceOld::SetImage(CImage* img, CRect&) {
  m_image = img;
  m_width = img ? img->GetWidth() : 0;
  m_height = img ? img->GetHeight() : 0;
  CalculateLimits();
}

int CPictureInterfaceOld::GetPixel(int x, int y) const {
  if (!m_image || x < 0 || x > m_lastX || y < 0 || y > m_lastY) return -1;
  return m_image->GetAtXY(x, y) ? 0 : 255;
}

int CPictureInterfaceOld::GetPixelValue(int x, int y) {
  int v = GetPixel(x + m_firstX, y + m_firstY);
  return v < 0 ? -1 : (v == 0 ? 1 : 0);
}

int CPictureInterfaceOld::GetWidth() { return CPictureInterface::GetWidth(); }

int CPictureInterfaceOld::GetHeight() { return CPictureInterface::GetHeight(); }

// For 58 columns t = trunc(5.7) = 5, where the base's cap would give 3.
void CPictureInterfaceOld::CalculateVerticalLimits() { TrimRows(static_cast<int>(0.1 * (m_lastX - m_firstX))); }
