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
