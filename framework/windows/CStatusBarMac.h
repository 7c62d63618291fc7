// CStatusBarMac: the status bar along the bottom edge of a document window.
// Here only what frames use: creating the bar's view in the parent's window
// and showing a message text (SetWindowText). The status-bar classes
// complete it with its panes and buttons.
#pragma once

#include "framework/windows/CWnd.h"

class CStatusBarMac : public CWnd {
  DECLARE_DYNAMIC(CStatusBarMac)

 public:
  CStatusBarMac();
  // A 20 by 20 bar in the parent's window, a child of the parent with the
  // status bar's ID; TRUE.
  BOOL Create(CWnd* pParent, int nPaneCount);

  int m_nPaneCount;
};
