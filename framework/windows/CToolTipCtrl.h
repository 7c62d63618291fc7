// CToolTipCtrl: one tool tip per object: a tag record holding the hot
// rectangle (screen coordinates) and the text shown there, displayed while
// Activate(TRUE) is in force. The record is made by Create and freed by the
// destructor; every member does nothing without it.
#pragma once

#include <string>

#include "framework/windows/CWnd.h"

struct TOOLINFO {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;
  UINT_PTR uId;
  RECT rect;
  HINSTANCE hinst;
  LPSTR lpszText;
};

class CToolTipCtrl : public CWnd {
  DECLARE_DYNAMIC(CToolTipCtrl)

 public:
  // The tag record: version 3, the hot rectangle, the default side, and two
  // contents of type 'none' or 'pstr' (text up to 255 bytes).
  struct TagRecord {
    int version = 3;
    RECT hot{0, 0, 0, 0};
    int side = 0;
    plat::FourCC contentType[2] = {plat::fourCC("none"), plat::fourCC("none")};
    std::string content[2];
  };

  CToolTipCtrl();
  ~CToolTipCtrl() override;

  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
  BOOL CreateEx(CWnd* pParentWnd, DWORD dwStyle = 0, DWORD dwStyleEx = 0);
  BOOL AddTool(CWnd* pWnd, LPCSTR lpszText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
  BOOL AddTool(CWnd*, UINT, LPCRECT = nullptr, UINT_PTR = 0) { return FALSE; }
  void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
  void Activate(BOOL bActivate);
  void RelayEvent(LPMSG lpMsg);
  void SetDelayTime(UINT nDelay) { m_delay = nDelay; }
  void SetDelayTime(DWORD dwDuration, int iTime);
  void UpdateTipText(LPCSTR, CWnd*, UINT_PTR = 0) {}
  void UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool = 0);
  void FillInToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const;
  BOOL DestroyToolTipCtrl();

  const TagRecord* Record() const { return m_record; }
  bool IsShowing() const { return m_showing; }
  UINT DelayTime() const { return m_delay; }

 private:
  TagRecord* m_record = nullptr;
  bool m_showing = false;
  UINT m_delay = 0;
};
