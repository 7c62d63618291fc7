// CPreviewDC: the device context a print preview would draw the printer's
// pages through, scaled onto the screen. Nothing makes one here (print
// preview is not available): it keeps its scale and offset, passes text on
// to ExtTextOut, and its other drawing and mapping members do nothing.
#pragma once

#include "framework/drawing/CDC.h"
#include "framework/foundation/CSize.h"

class CPreviewDC : public CDC {
  DECLARE_DYNAMIC(CPreviewDC)

 public:
  CPreviewDC();

  void SetScaleRatio(int nNumerator, int nDenominator);
  void SetTopLeftOffset(CSize sizeTopLeft) { m_sizeTopLeft = sizeTopLeft; }
  void SetOutputDC(HDC) override {}
  void ReleaseOutputDC() override {}
  void MirrorMappingMode(BOOL) {}
  void MirrorFont() {}
  void MirrorAttributes() {}
  void MirrorViewportOrg() {}
  void ClipToPage() {}
  void PrinterDPtoScreenDP(LPPOINT) const {}
  COLORREF SetBkColor(COLORREF) override { return 0; }
  COLORREF SetTextColor(COLORREF) override { return 0; }
  int SaveDC() override { return 0; }
  BOOL RestoreDC(int) override { return 0; }
  int SetMapMode(int) override { return 0; }
  using CDC::ExtTextOut;
  using CDC::TextOut;
  BOOL ExtTextOut(int, int, UINT, LPCRECT, LPCSTR, UINT, LPINT) override { return 0; }
  BOOL TextOut(int x, int y, LPCSTR lpszString, int nCount) override;
  using CDC::DrawText;
  using CDC::DrawTextEx;
  int DrawText(LPCSTR, int, LPRECT, UINT) override { return 0; }
  int DrawTextEx(LPSTR, int, LPRECT, UINT, LPDRAWTEXTPARAMS) override { return 0; }
  int Escape(int, int, LPCSTR, LPVOID) override { return 0; }
  CGdiObject* SelectStockObject(int) override { return nullptr; }
  using CDC::SelectObject;
  CFont* SelectObject(CFont*) override { return nullptr; }
  using CDC::TabbedTextOut;
  CSize TabbedTextOut(int, int, LPCSTR, int, int, LPINT, int) override { return CSize(0, 0); }
  // The text the output procedure would draw, through TextOut.
  BOOL GrayString(CBrush* pBrush, GRAYSTRINGPROC lpfnOutput, LPARAM lpData, int nCount, int x, int y, int nWidth,
                  int nHeight) override;
  CPoint SetViewportOrg(int, int) override { return CPoint(0, 0); }
  CPoint OffsetViewportOrg(int, int) override { return CPoint(0, 0); }
  CSize SetViewportExt(int, int) override { return CSize(0, 0); }
  CSize ScaleViewportExt(int, int, int, int) override { return CSize(0, 0); }
  CSize SetWindowExt(int, int) override { return CSize(0, 0); }
  CSize ScaleWindowExt(int, int, int, int) override { return CSize(0, 0); }
  CSize ComputeDeltas(int&, int&, LPCSTR, BOOL, int, LPINT, int, UINT) { return CSize(0, 0); }

  int m_nScaleNum;
  int m_nScaleDen;
  CSize m_sizeTopLeft;
  CSize m_sizeWinExt;
};
