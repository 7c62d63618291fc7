// CCmdUI: the record an update handler receives to enable, check or retitle
// the menu item or control that shows a command. CTestCmdUI only records
// whether a handler disabled the command.
#pragma once

#include "framework/foundation/WinTypes.h"

class CCmdTarget;
class CMenu;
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
