// CBrush: a solid Win32 brush held as its colour's three fractions. Pattern
// and hatched brushes are not supported.
#pragma once

#include "framework/drawing/CGdiObject.h"

class CBitmap;

class CBrush : public CGdiObject {
  DECLARE_DYNAMIC(CBrush)

 public:
  CBrush();
  explicit CBrush(COLORREF crColor);
  CBrush(int nIndex, COLORREF crColor);  // the hatch is ignored: a solid brush
  explicit CBrush(CBitmap* pBitmap);     // no pattern brushes: no handle

  static CBrush* FromHandle(HBRUSH hBrush) { return reinterpret_cast<CBrush*>(hBrush); }
  operator HBRUSH() const { return static_cast<HBRUSH>(GetSafeHandle()); }

  BOOL CreateSolidBrush(COLORREF crColor);
  // Not supported: FALSE.
  BOOL CreateHatchBrush(int nIndex, COLORREF crColor);
  BOOL CreateBrushIndirect(const LOGBRUSH* lpLogBrush);
  BOOL CreatePatternBrush(CBitmap* pBitmap);
  BOOL CreateDIBPatternBrush(HGLOBAL hPackedDIB, UINT nUsage);
  BOOL CreateDIBPatternBrush(const void* lpPackedDIB, UINT nUsage);
  BOOL CreateSysColorBrush(int nIndex);

  // Fills the record when given one; answers the record's byte count, 12.
  int GetLogBrush(LOGBRUSH* pLogBrush);

  // The stock brushes: white, light grey, grey, dark grey, black, the hollow
  // brush (which paints nothing) and the device context brush (white).
  BOOL CreateStockObject(int nIndex) override;
  // The hollow brush: shapes drawn with it are not filled.
  bool IsHollow() const { return m_bHollow; }

  float m_fRed;
  float m_fGreen;
  float m_fBlue;
  bool m_bHollow;
};
