/*
 * Keeps a cursor on packed one-bit rows as a row pointer, a byte pointer and a mask, highest bit
 * leftmost. The setters compute these from coordinates, while the steps only shift them. Without
 * an image the pointers stay null, so reads give 255 and writes do nothing.
 */
#include "recognition/ocr/CBilevelImageIterator.h"

CBilevelImageIterator::CBilevelImageIterator(CImage* img)
    : m_image(img), m_x(0), m_y(0), m_mask(128), m_rowStep(img ? img->GetRowOffset() : 0),
      m_byte(nullptr), m_row(nullptr) {
  SetPosition(0, 0);
}

void CBilevelImageIterator::SetX(int x) {
  m_x = x;
  // Column 10 lies in byte 1 under mask 128 >> 2 = 32.
  m_mask = static_cast<unsigned char>(128 >> (x & 7));
  m_byte = m_row ? m_row + (x >> 3) : nullptr;
}

void CBilevelImageIterator::SetY(int y) {
  m_y = y;
  m_row = m_image ? m_image->GetRow(y) : nullptr;
  SetX(m_x);
}

void CBilevelImageIterator::SetPosition(int x, int y) {
  // Stored directly, since SetY ends by placing byte and mask from m_x.
  m_x = x;
  SetY(y);
}

void CBilevelImageIterator::Next() {
  ++m_x;
  m_mask = static_cast<unsigned char>(m_mask >> 1);
  if (!m_mask) {
    m_mask = 128;
    if (m_byte) ++m_byte;
  }
}

void CBilevelImageIterator::Previous() {
  --m_x;
  // The cast cuts 128 << 1 = 256 to 0, which signals the step into the preceding byte.
  m_mask = static_cast<unsigned char>(m_mask << 1);
  if (!m_mask) {
    m_mask = 1;
    if (m_byte) --m_byte;
  }
}

void CBilevelImageIterator::NextRow() {
  ++m_y;
  if (m_row) {
    m_row += m_rowStep;
    m_byte += m_rowStep;
  }
}

void CBilevelImageIterator::PreviousRow() {
  --m_y;
  if (m_row) {
    m_row -= m_rowStep;
    m_byte -= m_rowStep;
  }
}

unsigned char CBilevelImageIterator::GetLuma() const { return (m_byte && (*m_byte & m_mask)) ? 0 : 255; }

void CBilevelImageIterator::SetLuma(unsigned char v) {
  if (!m_byte) return;
  if (v < 127)
    *m_byte |= m_mask;
  else
    *m_byte &= static_cast<unsigned char>(~m_mask);
}

float CBilevelImageIterator::GetFLuma() const { return static_cast<float>(GetLuma()); }

void CBilevelImageIterator::GetFColor(float& r, float& g, float& b) const { r = g = b = GetFLuma(); }
