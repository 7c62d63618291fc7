// CMDIChildWnd: a document frame. It is an ordinary top-level document
// window made from the window layout "DocumentWindow" of "main"; its
// template's shared menu and accelerators come with it, its menu bar shows
// when it is activated, and its title follows its active document (":n"
// for the second and later windows of one document). MDIDestroy ends the
// view, the frame and the platform window in one step.
#pragma once

#include "framework/windows/CFrameWnd.h"

class CMDIFrameWnd;

// The creation record of a document frame: handed to OnCreate as the
// creation parameters, with the creation context in lParam.
struct MDICREATESTRUCT {
  LPCSTR szClass;
  LPCSTR szTitle;
  HANDLE hOwner;
  int x;
  int y;
  int cx;
  int cy;
  DWORD style;
  LPARAM lParam;
};

class CMDIChildWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CMDIChildWnd)
  DECLARE_MESSAGE_MAP()

 public:
  CMDIChildWnd();

  using CFrameWnd::Create;
  virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle = 0x10CF0000 | FWS_ADDTOTITLE,
                      const RECT& rect = rectDefault, CMDIFrameWnd* pParentWnd = nullptr,
                      CCreateContext* pContext = nullptr);
  BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = 0x10CF0000 | FWS_ADDTOTITLE, CWnd* pParentWnd = nullptr,
                 CCreateContext* pContext = nullptr) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  int OnCreate(LPCREATESTRUCT lpcs) override;
  void SetHandles(HMENU hMenu, HACCEL hAccel);
  CMDIFrameWnd* GetMDIFrame() const;

  void ActivateFrame(int nCmdShow = -1) override;
  void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd);
  void MDIActivate() {}
  BOOL OnNcActivate(BOOL bActive);
  int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  void OnUpdateFrameTitle(BOOL bAddToTitle) override;
  virtual void OnUpdateFrameMenu(BOOL bActivate, CWnd* pActivateWnd, HMENU hMenuAlt);
  void OnUpdateFrameMenu(HMENU) override {}

  virtual void MDIDestroy();
  BOOL DestroyWindow() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnSize(UINT nType, int cx, int cy) override;
  CWnd* GetMessageBar() override;
  void OnDestroy() override;

  // ---- Members with nothing to do here ----
  LRESULT DefWindowProc(UINT, WPARAM, LPARAM) override { return 0; }
  BOOL UpdateClientEdge(LPRECT = nullptr) { return FALSE; }
  BOOL OnToolTipText(UINT, NMHDR*, LRESULT*) override { return FALSE; }
  BOOL OnNcCreate(LPCREATESTRUCT) { return FALSE; }
  void OnWindowPosChanging(WINDOWPOS*) override {}

  HMENU m_hMenuShared;
  BOOL m_bPseudoInactive;
};
