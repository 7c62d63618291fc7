/*
 * Keeps the scale ratio and funnels text through one virtual call: GrayString to TextOut to
 * ExtTextOut.
 */
#include "framework/windows/CPreviewDC.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CPreviewDC, CDC)

CPreviewDC::CPreviewDC() : m_nScaleNum(1), m_nScaleDen(1), m_sizeTopLeft(8, 8), m_sizeWinExt(0, 0) {}

void CPreviewDC::SetScaleRatio(int nNumerator, int nDenominator) {
  m_nScaleNum = nNumerator;
  m_nScaleDen = nDenominator;
}

BOOL CPreviewDC::TextOut(int x, int y, LPCSTR lpszString, int nCount) {
  return ExtTextOut(x, y, 0, nullptr, lpszString, UINT(nCount), nullptr);
}

BOOL CPreviewDC::GrayString(CBrush*, GRAYSTRINGPROC, LPARAM lpData, int nCount, int x, int y, int, int) {
  auto text = reinterpret_cast<LPCSTR>(lpData);
  if (!text) return FALSE;
  // With a count of 0 or less the text must be NUL-terminated, as its length is then measured.
  return TextOut(x, y, text, nCount > 0 ? nCount : int(std::strlen(text)));
}
