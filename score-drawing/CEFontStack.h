// CEFontStack: selects a text font, a text colour, a transparent background
// and a text alignment into a device context for the lifetime of one object,
// and puts everything back when it goes. Drawing code makes one on the stack
// around its text output.
//
// Contract: when the font cannot be made, or the device context gives back no
// previous font, the device context is left as it was beyond that point and
// destruction restores only what was changed. The alignment put back is the
// one the device context's setter answered (0).
#pragma once

#include "framework/drawing/CFont.h"
#include "framework/foundation/WinFont.h"
#include "framework/foundation/WinTypes.h"

class CDC;

class CEFontStack {
 public:
  CEFontStack(CDC* pDC, int height, LOGFONTA font, int align, unsigned long colour);
  ~CEFontStack();
  CEFontStack(const CEFontStack&) = delete;
  CEFontStack& operator=(const CEFontStack&) = delete;

  // Makes the font from a record that keeps only the height given, the
  // weight, the italic flag and the face name of lf (at most 255
  // characters), with character set 1. The device context is not used.
  static bool QZCreateFont(CFont& font, int height, LOGFONTA lf, CDC* pDC);

  CFont& GetFont() { return m_font; }

 private:
  CDC* m_pDC;  // not owned
  CFont m_font;
  CFont* m_pOldFont;
  int m_nOldBkMode;
  COLORREF m_crOldTextColor;
  UINT m_nOldAlign;
};
