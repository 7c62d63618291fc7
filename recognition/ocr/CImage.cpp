/*
 * Builds, reads, writes and saves a one-bit picture held in an image library record. The
 * constructors start from an empty 0 x 0 state and hand their new record to SetImageNoCopy, which
 * sets the size that the pixel methods check against. Blit goes through those checked methods, and
 * the destructor frees the record held last.
 */
#include "recognition/ocr/CImage.h"

#include <algorithm>

#include "imaging/ImgEdit.h"
#include "imaging/ImgFile.h"

namespace {

// The TIFF format code of the group 4 compressed file.
const int kGroup4Format = 262184;

}  // namespace

CImage::CImage() : m_image(nullptr), m_width(0), m_height(0) {}

CImage::CImage(IMGSTRUCT* src) : m_image(nullptr), m_width(0), m_height(0) {
  if (!src) return;
  int w = 0, h = 0;
  GetImgSize(src, &w, &h);
  SetImageNoCopy(ExtractImgArea(src, 0, 0, w, h));
}

CImage::CImage(int w, int h) : m_image(nullptr), m_width(0), m_height(0) {
  // NewImgBW takes the height first. A size of zero or less leaves the object empty.
  if (w > 0 && h > 0) SetImageNoCopy(NewImgBW(h, w));
}

CImage::~CImage() {
  if (m_image) FreeImg(m_image);
}

void CImage::SetImageNoCopy(IMGSTRUCT* img) {
  m_image = img;
  // A record without bitmapInfo is still owned but stays 0 x 0, so pixel reads give 0 and writes
  // do nothing.
  m_width = m_height = 0;
  if (img && img->bitmapInfo) GetImgSize(img, &m_width, &m_height);
}

void CImage::Erase(int v) {
  if (m_image) EraseRectWith(m_image, 0, 0, m_width, m_height, v);
}

int CImage::GetAtXY(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
  const unsigned char* row = GetRow(y);
  // For x = 10 this takes byte 1 and shifts by 7 - 2 = 5.
  return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

void CImage::SetAtXY(int x, int y, int v) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
  unsigned char* row = GetRow(y);
  unsigned char mask = static_cast<unsigned char>(0x80 >> (x & 7));
  if (v)
    row[x >> 3] |= mask;
  else
    row[x >> 3] &= static_cast<unsigned char>(~mask);
}

unsigned char* CImage::GetRow(int y) const {
  if (!m_image || y < 0 || y >= m_height) return nullptr;
  return GetImgLine(m_image, y);
}

int CImage::GetRowOffset() const { return m_image ? -static_cast<int>(GetRowSize(m_image)) : 0; }

void CImage::Blit(int x0, int y0, const CImage* src) {
  if (!src || !m_image) return;
  // The bounds are in src coordinates: x0 = -3 starts at source column 3, which lands on column 0.
  // Without overlap the end does not exceed the start and nothing is copied.
  int i0 = std::max(0, -x0), j0 = std::max(0, -y0);
  int i1 = std::min(src->m_width, m_width - x0), j1 = std::min(src->m_height, m_height - y0);
  for (int j = j0; j < j1; ++j)
    for (int i = i0; i < i1; ++i) SetAtXY(x0 + i, y0 + j, src->GetAtXY(i, j));
}

int CImage::Save(const char* path) const {
  if (!m_image || !path) return 0;
  return SaveImg(path, m_image, kGroup4Format) >= 0 ? 1 : 0;
}
