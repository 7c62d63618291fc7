// CCmdUI: the record an update handler receives to enable, check or retitle
// the menu item (m_pMenu, item m_nIndex) or control (m_pOther) that shows a
// command. CTestCmdUI only records whether a handler disabled the command.
// CPushRoutingFrame and CPushRoutingView keep the frame (view) that routes
// commands now in the thread state while a command travels.
#pragma once

#include "framework/foundation/WinTypes.h"

class CCmdTarget;
class CFrameWnd;
class CMenu;
class CView;
class CWnd;

class CCmdUI {
 public:
  CCmdUI();
  virtual ~CCmdUI() = default;

  virtual void Enable(BOOL bOn = TRUE);
  virtual void SetCheck(int nCheck = 1);
  virtual void SetRadio(BOOL bOn = TRUE);
  virtual void SetText(LPCSTR lpszText);

  // Asks the target's chain for an update handler; with bDisableIfNoHndler,
  // a command that nobody handles is disabled.
  BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

  // The update pass of a menu that opens: every item with a command asks
  // the target's chain (commands from 0xF000 up are never disabled for
  // want of a handler; bAutoMenuEnable disables the others), separators and
  // submenu titles are skipped, and items that the update removed are
  // stepped over. Frames run it from OnInitMenuPopup.
  static void UpdateMenu(CMenu* pMenu, CCmdTarget* pTarget, BOOL bAutoMenuEnable);

  UINT m_nID;
  UINT m_nIndex;
  CMenu* m_pMenu;
  CMenu* m_pSubMenu;
  CWnd* m_pOther;
  BOOL m_bEnableChanged;
  BOOL m_bContinueRouting;
  UINT m_nIndexMax;
  CMenu* m_pParentMenu;
};

class CTestCmdUI : public CCmdUI {
 public:
  CTestCmdUI() : m_bEnabled(TRUE) {}
  void Enable(BOOL bOn) override {
    m_bEnableChanged = TRUE;
    m_bEnabled = bOn;
  }
  void SetCheck(int) override {}
  void SetRadio(BOOL) override {}
  void SetText(LPCSTR) override {}

  BOOL m_bEnabled;
};

// Guards that make a frame (view) the routing frame (view) of the thread
// state and restore the previous one in their destructor or in Pop.
class CPushRoutingFrame {
 public:
  explicit CPushRoutingFrame(CFrameWnd* pNewFrame);
  ~CPushRoutingFrame() { Pop(); }
  CPushRoutingFrame(const CPushRoutingFrame&) = delete;
  CPushRoutingFrame& operator=(const CPushRoutingFrame&) = delete;
  void Pop();

 private:
  CFrameWnd* pOldRoutingFrame;
  CPushRoutingFrame* pOldPushRoutingFrame;
  bool m_popped;
};

class CPushRoutingView {
 public:
  explicit CPushRoutingView(CView* pNewView);
  ~CPushRoutingView() { Pop(); }
  CPushRoutingView(const CPushRoutingView&) = delete;
  CPushRoutingView& operator=(const CPushRoutingView&) = delete;
  void Pop();

 private:
  CView* pOldRoutingView;
  CPushRoutingView* pOldPushRoutingView;
  bool m_popped;
};
