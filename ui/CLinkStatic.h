// CLinkStatic: a static text drawn as a link (blue, underlined, in the
// control's font) that opens its address when it is clicked: the address
// set with SetURL, or else its own text, as a mail address ("mailto:") when
// the text holds "@". The address goes to the desktop's opener, which takes
// only web (http, https) and mail addresses. A press captures the mouse;
// the release opens the address only inside the control. Over it the
// pointer is a pointing hand (cursor 219). Without a font nothing is drawn.
// Main thread only.
#pragma once

#include "framework/foundation/CString.h"
#include "framework/windows/CStatic.h"

class CLinkStatic : public CStatic {
  DECLARE_MESSAGE_MAP()

 public:
  enum : int { kHandCursor = 219 };
  static const COLORREF kLinkColour;

  CLinkStatic();
  ~CLinkStatic() override;

  void SetURL(const CString& address) { m_strURL = address; }
  const CString& GetURL() const { return m_strURL; }
  // What a click opens: the address, or the text (a mail address when it
  // holds "@").
  CString AddressToOpen() const;
  bool IsPressed() const { return m_bPressed; }

  // A view without the toolkit's label: the control draws its text itself.
  BOOL CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD dwStyle, LPCSTR lpszText,
                     UINT nID) override;
  void OnDraw(CDC* pDC) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;

 private:
  CString m_strURL;
  bool m_bPressed = false;
};
