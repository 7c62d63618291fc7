// The main frame as the playback engine's message target: the engine posts
// its period, taken-event, buffer-empty and input messages to the main
// window, and they reach playback here, before ordinary dispatch; so does
// the F1 key, from any window.
#include "app/AppSeams.h"
#include "app/CMainFrame.h"
#include "app/COrkenna4App.h"
#include "framework/windows/CWinApp.h"
#include "playback/state/CMidiPlayback.h"

namespace {
const WPARAM kVirtualKeyF1 = 0x70;
const UINT kCmdResetToolsPalettes = 32928;
}  // namespace

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg) {
  // The program's pre-translation first (the engine's messages); under
  // another application object, the playback target directly.
  if (auto* app = dynamic_cast<COrkenna4App*>(AfxGetApp())) {
    if (app->QZPreTranslateMessage(pMsg)) return TRUE;
  } else if (AppSeams().playback->PreTranslateMessage(pMsg)) {
    return TRUE;
  }
  // F1 anywhere puts the palettes and the tool boxes back to their
  // defaults.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == kVirtualKeyF1) {
    SendMessage(WM_COMMAND, kCmdResetToolsPalettes);
    return TRUE;
  }
  return CMDIFrameWnd::PreTranslateMessage(pMsg);
}

LRESULT CMainFrame::OnPlaybackEventTime(WPARAM wParam, LPARAM lParam) {
  CMidiPlayback* playback = CMidiPlayback::GetInstance(false);
  return playback != nullptr ? playback->OnEventTime(wParam, lParam) : 0;
}
