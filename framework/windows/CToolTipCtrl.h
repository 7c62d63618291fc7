// CToolTipCtrl: one tool tip per object: a tag record holding the hot
// rectangle (screen coordinates) and the text shown there, displayed while
// Activate(TRUE) is in force (the platform's help tag shows it). The record
// is made by Create and freed by the destructor; every member does nothing
// without it. Tool texts added through the add-tool message are interned in
// a text map whose keys live as long as the object.
#pragma once

#include <string>

#include "framework/foundation/CMapStringToPtr.h"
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
  DECLARE_MESSAGE_MAP()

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
  // The Win32 tool-text request: no class answers it, so nothing changes.
  void UpdateTipText(LPCSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
  void UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool = 0);
  void FillInToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const;

  // Requests to the tip's own window procedure (the Win32 tool-tip
  // messages 1030 to 1053). No window of the framework answers them: the
  // tag keeps its colours, widths and margins, each getter answers 0 (a
  // rectangle or string given stays as it was), HitTest FALSE.
  void SetTipBkColor(COLORREF clr);
  void SetTipTextColor(COLORREF clr);
  COLORREF GetTipBkColor() const;
  COLORREF GetTipTextColor() const;
  int GetDelayTime(DWORD dwDuration) const;
  int SetMaxTipWidth(int iWidth);
  int GetMaxTipWidth() const;
  void SetMargin(LPRECT lprc);
  void GetMargin(LPRECT lprc) const;
  void Pop();
  void Update();
  void SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect);
  BOOL GetToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
  void GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
  BOOL HitTest(CWnd* pWnd, CPoint pt, TOOLINFO* lpToolInfo) const;
  BOOL DestroyToolTipCtrl();

  // The message handlers: disabling for a modal run and enabling send the
  // activate request (1025); the add-tool request (1028) interns the tool's
  // text and points the copy it hands on at the interned key.
  LRESULT OnDisableModal(WPARAM, LPARAM);
  void OnEnable(BOOL bEnable) override;
  LRESULT OnEnableMessage(WPARAM wParam, LPARAM);
  LRESULT OnWindowFromPoint(WPARAM, LPARAM) { return 0; }
  LRESULT OnAddTool(WPARAM wParam, LPARAM lParam);

  const TagRecord* Record() const { return m_record; }
  const CMapStringToPtr& TextMap() const { return m_mapString; }
  bool IsShowing() const { return m_showing; }
  UINT DelayTime() const { return m_delay; }

 private:
  LRESULT Request(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return const_cast<CToolTipCtrl*>(this)->SendMessage(message, wParam, lParam);
  }

  TagRecord* m_record = nullptr;
  bool m_showing = false;
  UINT m_delay = 0;
  CMapStringToPtr m_mapString{10};
};
