/*
 * Makes a text font and keeps it selected, with its colour, background mode and alignment, until
 * the object is destroyed; a non-null m_pOldFont is what tells the destructor that those settings
 * were changed and have to go back.
 */
#include "score-drawing/CEFontStack.h"

#include <cstring>

#include "framework/drawing/CDC.h"

bool CEFontStack::QZCreateFont(CFont& font, int height, LOGFONTA lf, CDC*) {
  LOGFONTA record;
  std::memset(&record, 0, sizeof record);
  record.lfHeight = height;
  record.lfWeight = lf.lfWeight;
  record.lfItalic = lf.lfItalic;
  std::strncpy(record.lfFaceName, lf.lfFaceName, LF_FACESIZE - 1);
  record.lfFaceName[LF_FACESIZE - 1] = '\0';
  record.lfCharSet = DEFAULT_CHARSET;
  return font.CreateFontIndirect(&record) != FALSE;
}

CEFontStack::CEFontStack(CDC* pDC, int height, LOGFONTA font, int align, unsigned long colour)
    : m_pDC(pDC), m_pOldFont(nullptr), m_nOldBkMode(0), m_crOldTextColor(0), m_nOldAlign(0) {
  if (m_pDC == nullptr || !QZCreateFont(m_font, height, font, pDC)) return;
  m_pOldFont = m_pDC->SelectObject(&m_font);
  if (m_pOldFont == nullptr) return;
  m_nOldBkMode = m_pDC->SetBkMode(TRANSPARENT);
  m_crOldTextColor = m_pDC->SetTextColor(colour);
  m_nOldAlign = m_pDC->SetTextAlign(UINT(align));
}

CEFontStack::~CEFontStack() {
  // With a null m_pDC the constructor makes no font, so this return also keeps the null pointer
  // from being used below.
  if (m_font.GetSafeHandle() == nullptr) return;
  if (m_pOldFont != nullptr) {
    m_pDC->SetTextAlign(m_nOldAlign);
    m_pDC->SetTextColor(m_crOldTextColor);
    m_pDC->SetBkMode(m_nOldBkMode);
    // Our font leaves the context before DeleteObject, which must not meet a selected font.
    m_pDC->SelectObject(m_pOldFont);
  } else if (m_pDC->GetCurrentFont() == &m_font) {
    // Nothing to put back: the device context must not keep a font that
    // goes with this object.
    m_pDC->SelectObject(AfxGetDefaultFont());
  }
  m_font.DeleteObject();
}
