// The main frame as the playback engine's message target: the engine posts
// its period, taken-event, buffer-empty and input messages to the main
// window, and they reach playback here, before ordinary dispatch; so does
// the F1 key, from any window.
#include "app/AppSeams.h"
#include "app/CMainFrame.h"

namespace {
const WPARAM kVirtualKeyF1 = 0x70;
const UINT kCmdResetToolsPalettes = 32928;
}  // namespace

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg) {
  if (AppSeams().playback->PreTranslateMessage(pMsg)) return TRUE;
  // F1 anywhere puts the palettes and the tool boxes back to their
  // defaults.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == kVirtualKeyF1) {
    SendMessage(WM_COMMAND, kCmdResetToolsPalettes);
    return TRUE;
  }
  return CMDIFrameWnd::PreTranslateMessage(pMsg);
}
