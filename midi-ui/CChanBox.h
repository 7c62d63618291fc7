// CChanBox: the coloured box of a track strip that shows a MIDI channel
// number (1 to 16; nothing for a negative channel) in white or black,
// whichever reads better on the box's colour. Drawn by the box itself: the
// colour over the whole box, the number centred in a font two thirds of the
// box's height. Main thread only.
#pragma once

#include "framework/drawing/CBrush.h"
#include "framework/drawing/CFont.h"
#include "framework/foundation/CString.h"
#include "framework/windows/CStatic.h"

class CChanBox : public CStatic {
 public:
  CChanBox() = default;
  ~CChanBox() override { delete m_pFont; }

  BOOL Create(int channel, COLORREF colour, const RECT& rect, CWnd* parent, UINT id);
  BOOL CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD dwStyle, LPCSTR lpszText,
                     UINT nID) override;
  void ChangeColor(COLORREF colour);
  void ChangeChannel(int channel);

  // White on dark colours (r + 2g + b below 385), black on light ones.
  static COLORREF TextColorFor(COLORREF colour);

  int GetChannel() const { return m_nChannel; }
  COLORREF GetColor() const { return m_crColor; }
  COLORREF GetTextColor() const { return m_crText; }
  // A solid brush of the box's colour, for the panel's answer to the box's
  // colour query.
  CBrush* GetBrush() { return &m_Brush; }
  const CString& GetText() const { return m_strText; }

  void OnDraw(CDC* pDC) override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }

 private:
  COLORREF m_crColor = 0;
  COLORREF m_crText = 0xFFFFFF;
  int m_nChannel = -1;
  CBrush m_Brush;
  CFont* m_pFont = nullptr;  // owned, made once
  CString m_strText;
};
