// The score document's MIDI windows: the view chooser, opening a window of
// a chosen kind on a part and track, and the hints its MIDI views share.
#include "app/COrkenna4App.h"
#include "app/COrkenna4Doc.h"

#include "midi-ui/CMidiConsole.h"
#include "framework/windows/CFrameWnd.h"
#include "framework/windows/CMultiDocTemplate.h"
#include "framework/windows/CView.h"
#include "midi-ui/CMidiNewView.h"
#include "midi-ui/CMidiView.h"
#include "app/COrkenna4View.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CMDIChildWnd.h"
#include "framework/windows/CMDIFrameWnd.h"
#include "framework/windows/Win32Windows.h"
#include "midi/model/CMidiPart.h"

CMidiView* COrkenna4Doc::NewMidiView(int type, CMidiPart* part, CMidiTrack* track) {
  COrkenna4App* app = GetOrkennaApp();
  CMultiDocTemplate* midiTemplate = app != nullptr ? app->GetMidiTemplate(type) : nullptr;
  if (midiTemplate == nullptr) return nullptr;
  CFrameWnd* frame = midiTemplate->CreateNewFrame(this, nullptr);
  if (frame == nullptr) return nullptr;
  frame->InitialUpdateFrame(this, TRUE);
  auto* view = dynamic_cast<CMidiView*>(frame->GetActiveView());
  if (view == nullptr) return nullptr;
  CMidiNewView::SetupView(view, part, track);
  return view;
}

void COrkenna4Doc::RunMidiViewChooser(int type) {
  CMidiNewView chooser(this, nullptr);
  chooser.m_nViewType = type;
  if (chooser.DoModal() != IDOK) return;
  NewMidiView(chooser.m_nViewType, nullptr, chooser.m_pTrack);
}

void COrkenna4Doc::OnMidiPianoroll() { RunMidiViewChooser(MIDI_VIEW_PIANO_ROLL); }

void COrkenna4Doc::OnNewMidiView() { RunMidiViewChooser(MIDI_VIEW_PIANO_ROLL); }

void COrkenna4Doc::OnMidiEventlist() { RunMidiViewChooser(MIDI_VIEW_EVENT_LIST); }

void COrkenna4Doc::OnMidiOverview() {
  if (m_pMidi == nullptr || m_pMidi->GetNumParts() < 1) return;
  if (m_pMidi->GetNumParts() == 1)
    NewMidiView(MIDI_VIEW_OVERVIEW, m_pMidi->GetPart(0), nullptr);
  else
    RunMidiViewChooser(MIDI_VIEW_OVERVIEW);
}

namespace {

// The screen's usable area (SystemParametersInfoA).
const UINT kWorkArea = 48;

// The program has a window of that MIDI kind to open.
bool HasMidiTemplate(int type) {
  COrkenna4App* app = GetOrkennaApp();
  return app != nullptr && app->GetMidiTemplate(type) != nullptr;
}

}  // namespace

void COrkenna4Doc::OnMidiKaraoke() {
  // Without a karaoke window kind the score window is left where it is.
  if (m_pMidi == nullptr || !HasMidiTemplate(MIDI_VIEW_KARAOKE)) return;
  // The score window makes room for the lyrics above it: the lower two
  // thirds of the screen, over its whole width.
  auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  CMDIChildWnd* child = main != nullptr ? main->MDIGetActive() : nullptr;
  if (child != nullptr && dynamic_cast<COrkenna4View*>(child->GetActiveView()) != nullptr) {
    if (child->IsZoomed()) child->ShowWindow(SW_RESTORE);
    RECT area{};
    if (SystemParametersInfoA(kWorkArea, 0, &area, 0) && area.bottom > area.top) {
      const int height = int(area.bottom - area.top);
      child->MoveWindow(int(area.left), int(area.top) + height / 3, int(area.right - area.left), height * 2 / 3);
    }
  }
  NewMidiView(MIDI_VIEW_KARAOKE, nullptr, nullptr);
}

void COrkenna4Doc::OnUpdateMidiKaraoke(CCmdUI* pCmdUI) {
  OnUpdateMidiFunctions(pCmdUI);
  if (!HasMidiTemplate(MIDI_VIEW_KARAOKE)) pCmdUI->Enable(FALSE);
}

void COrkenna4Doc::OnQvfView() {
  if (COrkenna4View* pane = GetScorePane()) {
    if (auto* frame = dynamic_cast<CFrameWnd*>(pane->GetParentFrame())) {
      frame->ActivateFrame();
      return;
    }
  }
  OnConvertMidiToQvf();
}

void COrkenna4Doc::OnConvertMidiToQvfAsk() { OnConvertMidiToQvf(); }

void COrkenna4Doc::UpdateMidiViews(void* sender, long hintCode, CObject* hint) {
  POSITION pos = GetFirstViewPosition();
  while (pos != nullptr) {
    CView* view = GetNextView(pos);
    if (view == sender) continue;
    if (auto* midiView = dynamic_cast<CMidiView*>(view)) midiView->Update(static_cast<CView*>(sender), hintCode, hint);
  }
  // The console over this document's model hears it too.
  if (CMidiConsole::m_pInstance != nullptr && m_pMidi != nullptr && CMidiConsole::m_pInstance->GetMidi() == m_pMidi)
    CMidiConsole::UpdateData(this, hintCode, hint);
}
