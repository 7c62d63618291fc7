/*
 * Gives a preview's saved frame state its defaults and installs a close procedure that sends a
 * command to the frame's first pane.
 */
#include "framework/windows/CPrintPreviewState.h"

#include "framework/windows/CFrameWnd.h"

namespace {
constexpr UINT kPreviewClose = 58112;
}  // namespace

CPrintPreviewState::CPrintPreviewState()
    : nIDMainPane(AFX_IDW_PANE_FIRST),
      hMenu(nullptr),
      dwStates(2),
      pViewActiveOld(nullptr),
      lpfnCloseProc(_AfxPreviewCloseProc),
      hAccelTable(nullptr) {}

BOOL _AfxPreviewCloseProc(CFrameWnd* pFrameWnd) {
  // A null frame or a missing pane sends nothing.
  if (CWnd* preview = pFrameWnd ? pFrameWnd->GetDlgItem(int(AFX_IDW_PANE_FIRST)) : nullptr)
    preview->SendMessage(WM_COMMAND, kPreviewClose, 0);
  return FALSE;
}
