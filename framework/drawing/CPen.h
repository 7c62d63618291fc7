// CPen: a Win32 pen held as plain values: colour as three fractions, width
// and style. The null pen (style PS_NULL) draws nothing.
#pragma once

#include "framework/drawing/CGdiObject.h"

class CPen : public CGdiObject {
  DECLARE_DYNAMIC(CPen)

 public:
  // Neither makes a handle: the fields are set by a later CreatePen.
  CPen();
  CPen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount = 0,
       const DWORD* lpStyle = nullptr);
  CPen(int nPenStyle, int nWidth, COLORREF crColor);

  static CPen* FromHandle(HPEN hPen) { return reinterpret_cast<CPen*>(hPen); }
  operator HPEN() const { return static_cast<HPEN>(GetSafeHandle()); }

  // Width at least 0.9; the pen becomes its own handle; TRUE.
  BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
  // Extended pens are not supported: FALSE.
  BOOL CreatePen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount = 0,
                 const DWORD* lpStyle = nullptr);
  // Style, width (x) and colour from the record; the handle is left as it was.
  BOOL CreatePenIndirect(LPLOGPEN lpLogPen);

  int GetLogPen(LOGPEN* pLogPen);
  int GetExtLogPen(EXTLOGPEN* pLogPen);  // 0

  // The null pen (style PS_NULL), the white and black pens, and the device
  // context pen (black).
  BOOL CreateStockObject(int nIndex) override;

  float m_fRed;
  float m_fGreen;
  float m_fBlue;
  float m_fWidth;
  int m_nStyle;
};
