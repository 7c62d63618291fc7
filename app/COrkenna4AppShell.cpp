// The application's guard around message pre-translation and the work it
// does over all open scores.
#include "app/COrkenna4App.h"

#include "midi-ui/CMidiConsole.h"
#include "midi-ui/CStepRecWnd.h"
#include "app/AppSeams.h"
#include "app/COrkenna4Doc.h"
#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/CException.h"
#include "framework/foundation/Win32Resources.h"
#include "playback/state/CVDrumKit.h"
#include "score-model/structure/CScore.h"

namespace {
// "An unexpected error occurred while carrying out the last action. ..."
const UINT IDS_UNEXPECTED_ERROR = 1176;
}  // namespace

BOOL COrkenna4App::PreTranslateMessage(MSG* pMsg) {
  // A fault in a handler reached from here must not end the event loop and
  // take the open documents with it: the user is told, the message dropped.
  try {
    if (QZPreTranslateMessage(pMsg)) return TRUE;
    return CWinApp::PreTranslateMessage(pMsg);
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  AfxMessageBox(IDS_UNEXPECTED_ERROR, MB_ICONSTOP);
  return TRUE;
}

BOOL COrkenna4App::QZPreTranslateMessage(MSG* pMsg) {
  if (pMsg == nullptr) return FALSE;
  // The playback side takes the engine's messages (1286 to 1289 and 1291)
  // to its target and leaves everything else; the virtual drum kit takes
  // the keys while a drum-kit take records, and during a step-time take the
  // keypad's keys and commands go to the take, wherever the focus is.
  if (AppSeams().playback->PreTranslateMessage(pMsg)) return TRUE;
  if (CVDrumKit::GetInstance()->PreTranslateMessage(pMsg)) return TRUE;
  return CStepRecWnd::PreTranslateStepRecMessage(pMsg) ? TRUE : FALSE;
}

void COrkenna4App::OnDevSetChanged() {
  for (POSITION pos = GetFirstDocTemplatePosition(); pos != nullptr;) {
    CDocTemplate* t = GetNextDocTemplate(pos);
    for (POSITION d = t->GetFirstDocPosition(); d != nullptr;)
      if (auto* doc = dynamic_cast<COrkenna4Doc*>(t->GetNextDoc(d))) doc->OnMidiDevicesChanged();
  }
  CMidiConsole::UpdateData(nullptr, 0, nullptr);
}

void COrkenna4App::SetupTimePositionsInAllDocs() {
  for (POSITION pos = GetFirstDocTemplatePosition(); pos != nullptr;) {
    CDocTemplate* t = GetNextDocTemplate(pos);
    for (POSITION d = t->GetFirstDocPosition(); d != nullptr;) {
      auto* doc = dynamic_cast<COrkenna4Doc*>(t->GetNextDoc(d));
      if (doc != nullptr && doc->HasScore() && doc->GetScore() != nullptr) doc->GetScore()->SetupTimePositions();
    }
  }
}
