// The main frame as the playback engine's message target: the engine posts
// its period, taken-event, buffer-empty and input messages to the main
// window, and they reach playback here, before ordinary dispatch.
#include "app/AppSeams.h"
#include "app/CMainFrame.h"

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg) {
  if (AppSeams().playback->PreTranslateMessage(pMsg)) return TRUE;
  return CMDIFrameWnd::PreTranslateMessage(pMsg);
}
