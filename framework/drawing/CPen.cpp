/*
 * Turns colour references, LOGPEN records and stock indices into the pen's fields, and writes
 * those fields back out as a LOGPEN. Each constructor starts from a solid black pen of width 0.9,
 * so the fields hold usable values even when no creation call follows.
 */
#include "framework/drawing/CPen.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CPen, CGdiObject)

CPen::CPen() : m_fRed(0), m_fGreen(0), m_fBlue(0), m_fWidth(0.9f), m_nStyle(PS_SOLID) {}

CPen::CPen(int, int, const LOGBRUSH*, int, const DWORD*) : CPen() {}

CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor) : CPen() {
  CreatePen(nPenStyle, nWidth, crColor);
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
  AfxColorToFloats(crColor, &m_fRed, &m_fGreen, &m_fBlue);
  // A width of 0 or less becomes 0.9, while 1 stays 1.0.
  m_fWidth = std::max(float(nWidth), 0.9f);
  m_nStyle = nPenStyle;
  Attach(this);
  return TRUE;
}

BOOL CPen::CreatePen(int, int, const LOGBRUSH*, int, const DWORD*) { return FALSE; }

BOOL CPen::CreatePenIndirect(LPLOGPEN lpLogPen) {
  if (lpLogPen == nullptr) {
    return FALSE;
  }
  AfxColorToFloats(lpLogPen->lopnColor, &m_fRed, &m_fGreen, &m_fBlue);
  m_fWidth = std::max(float(lpLogPen->lopnWidth.x), 0.9f);
  m_nStyle = int(lpLogPen->lopnStyle);
  return TRUE;
}

int CPen::GetLogPen(LOGPEN* pLogPen) {
  if (pLogPen == nullptr) {
    return FALSE;
  }
  pLogPen->lopnStyle = UINT(m_nStyle);
  // The cast drops the fraction: a pen created with width 0 is held as 0.9 and reported as 0
  // again.
  pLogPen->lopnWidth.x = LONG(m_fWidth);
  pLogPen->lopnWidth.y = LONG(m_fWidth);
  pLogPen->lopnColor = AfxFloatsToColor(m_fRed, m_fGreen, m_fBlue);
  return TRUE;
}

int CPen::GetExtLogPen(EXTLOGPEN*) { return 0; }

BOOL CPen::CreateStockObject(int nIndex) {
  switch (nIndex) {
    case NULL_PEN:
      // Only the style changes here; colour and width keep their earlier values.
      m_nStyle = PS_NULL;
      Attach(this);
      return TRUE;
    case WHITE_PEN:
      return CreatePen(PS_SOLID, 0, RGB(255, 255, 255));
    case BLACK_PEN:
    case DC_PEN:
      return CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
    default:
      return CGdiObject::CreateStockObject(nIndex);
  }
}
