/*
 * Holds a brush as three colour fractions. A call that creates one attaches the object to itself,
 * so its handle is its own address. Unsupported kinds answer FALSE and leave colour and handle as
 * they were.
 */
#include "framework/drawing/CBrush.h"

IMPLEMENT_DYNAMIC(CBrush, CGdiObject)

CBrush::CBrush() : m_fRed(0), m_fGreen(0), m_fBlue(0), m_bHollow(false) {}

CBrush::CBrush(COLORREF crColor) : CBrush() { CreateSolidBrush(crColor); }

CBrush::CBrush(int, COLORREF crColor) : CBrush() { CreateSolidBrush(crColor); }

CBrush::CBrush(CBitmap*) : CBrush() {}

BOOL CBrush::CreateSolidBrush(COLORREF crColor) {
  AfxColorToFloats(crColor, &m_fRed, &m_fGreen, &m_fBlue);
  Attach(this);
  return TRUE;
}

BOOL CBrush::CreateHatchBrush(int, COLORREF) { return FALSE; }
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH*) { return FALSE; }
BOOL CBrush::CreatePatternBrush(CBitmap*) { return FALSE; }
BOOL CBrush::CreateDIBPatternBrush(HGLOBAL, UINT) { return FALSE; }
BOOL CBrush::CreateDIBPatternBrush(const void*, UINT) { return FALSE; }
BOOL CBrush::CreateSysColorBrush(int) { return FALSE; }

int CBrush::GetLogBrush(LOGBRUSH* pLogBrush) {
  if (pLogBrush != nullptr) {
    pLogBrush->lbStyle = BS_SOLID;
    pLogBrush->lbColor = AfxFloatsToColor(m_fRed, m_fGreen, m_fBlue);
    pLogBrush->lbHatch = 0;
  }
  return 12;
}

BOOL CBrush::CreateStockObject(int nIndex) {
  static const COLORREF kColours[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                      RGB(64, 64, 64),    RGB(0, 0, 0)};
  if (nIndex >= WHITE_BRUSH && nIndex <= BLACK_BRUSH) {
    // WHITE_BRUSH is 0 and BLACK_BRUSH is 4, so the index picks the colour directly and the table
    // must keep that order.
    return CreateSolidBrush(kColours[nIndex]);
  }
  if (nIndex == NULL_BRUSH) {
    // The fractions are not set here; the shapes of CDC test the flag and skip their fill.
    m_bHollow = true;
    return Attach(this);
  }
  if (nIndex == DC_BRUSH) {
    return CreateSolidBrush(RGB(255, 255, 255));
  }
  return CGdiObject::CreateStockObject(nIndex);
}
