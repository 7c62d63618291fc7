// CMDIFrameWnd: the main frame of the multiple-document model. It carries
// the menu bar, tool bars and palettes; every open document shows in a
// document frame (CMDIChildWnd) of its own, a separate top-level window.
// There is no client area holding the children: the active child is the
// frontmost document window whose object is a CMDIChildWnd.
//
// Commands go first to the active child's chain (its view, document,
// template, the child, the application), then to the main frame's own
// chain. The arrange commands cascade and tile all document frames.
#pragma once

#include "framework/windows/CFrameWnd.h"

class CMDIChildWnd;

class CMDIFrameWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CMDIFrameWnd)
  DECLARE_MESSAGE_MAP()

 public:
  CMDIFrameWnd();

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = 0x00CF0000 | FWS_ADDTOTITLE, CWnd* pParentWnd = nullptr,
                 CCreateContext* pContext = nullptr) override;
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
  virtual BOOL CreateClient(LPCREATESTRUCT lpcs, CMenu* pWindowMenu);
  virtual HMENU GetWindowMenuPopup(HMENU hMenuBar);
  CMDIChildWnd* CreateNewChild(CRuntimeClass*, UINT, HMENU = nullptr, HACCEL = nullptr) { return nullptr; }

  // The active document window: the frontmost non-floating window when its
  // object is a CMDIChildWnd in the frame list, else null; *pbMaximized
  // tells whether it is zoomed.
  CMDIChildWnd* MDIGetActive(BOOL* pbMaximized = nullptr) const;
  CFrameWnd* GetActiveFrame() override;
  void MDIMaximize(CWnd* pWnd);
  void MDIRestore(CWnd* pWnd);
  void MDINext() {}
  void MDIActivate(CWnd*) {}
  // A document window of this frame went (its object has ended).
  virtual void OnMDIChildDestroyed() {}
  // True while a document window other than `except` exists.
  bool HasMDIChild(const CWnd* except = nullptr) const;

  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void DelayUpdateFrameMenu(HMENU hMenuAlt) override;
  void OnUpdateFrameMenu(HMENU) override {}
  void OnUpdateFrameTitle(BOOL bAddToTitle) override;
  LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam) override;
  void OnSize(UINT nType, int cx, int cy) override;
  LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam) override;
  void OnDestroy() override;

  // ---- Command routing ----
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  virtual void OnUpdateMDIWindowCmd(CCmdUI* pCmdUI);
  virtual BOOL OnMDIWindowCmd(UINT nID);
  virtual void OnWindowNew();
};
