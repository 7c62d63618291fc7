// CPrintPreviewState: what a frame would keep while it shows a print
// preview (the main pane, the menu and states to restore, the view that was
// active, how to close the preview). Print preview is not available here:
// the view's print-preview command makes one and drops it.
#pragma once

#include "framework/foundation/WinTypes.h"

class CFrameWnd;
class CView;

// Closes the preview shown in the frame's main pane (the close command of
// the preview view); FALSE.
BOOL _AfxPreviewCloseProc(CFrameWnd* pFrameWnd);

struct CPrintPreviewState {
  CPrintPreviewState();

  UINT nIDMainPane;
  HMENU hMenu;
  DWORD dwStates;
  CView* pViewActiveOld;
  BOOL (*lpfnCloseProc)(CFrameWnd* pFrameWnd);
  HACCEL hAccelTable;
};
