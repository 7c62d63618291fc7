// The score document and its windows: the score pane, the window titles,
// the document's timers, taking back a temporary layout change, and a new
// score document made from the MIDI model.
#include <algorithm>

#include "app/CMainFrame.h"
#include "app/COrkenna4App.h"
#include "app/COrkenna4Doc.h"
#include "app/COrkenna4View.h"
#include "app/CScoreStructure4.h"
#include "framework/foundation/AfxMessageBox.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CView.h"
#include "midi-ui/CMidi2ScoreDialog.h"
#include "midi-ui/CMidiFrame.h"
#include "midi/model/CNoteSnapping.h"
#include "midi/to-score/CMidi2Score.h"
#include "operations/CUndoManager.h"
#include "score-model/structure/CScore.h"

// May return an image pane. Use GetScorePane where the view must be the one that shows the score.
COrkenna4View* COrkenna4Doc::GetOrkenna4View() {
  for (POSITION pos = GetFirstViewPosition(); pos != nullptr;)
    if (auto* view = dynamic_cast<COrkenna4View*>(GetNextView(pos))) return view;
  return nullptr;
}

COrkenna4View* COrkenna4Doc::GetScorePane() {
  for (POSITION pos = GetFirstViewPosition(); pos != nullptr;) {
    auto* view = dynamic_cast<COrkenna4View*>(GetNextView(pos));
    if (view != nullptr && !view->IsImagePane()) return view;
  }
  return nullptr;
}

void COrkenna4Doc::RestorePreviousLayout(COperation* op, COrkenna4View* view) {
  if (view == nullptr) view = GetScorePane();
  // If op is still the last step, the temporary change recorded nothing, and an undo would take
  // back an edit of the user's.
  if (view == nullptr || m_undoManager.GetLastOperation() == op) return;
  // The temporary change is the one step added since op.
  if (!m_undoManager.Undo()) return;
  // The undone step would otherwise stay open to Redo, and the user could bring the temporary
  // layout back.
  m_undoManager.RemoveRedoOperations();
  if (HasScore()) {
    m_pScore->RearrangePages(nullptr);
    m_pScore->RearrangePages(nullptr);
  }
  UpdateAllViews(nullptr, 0, nullptr);
}

COperation* COrkenna4Doc::AutoCenterOnPage(COrkenna4View* view) {
  if (view == nullptr) view = GetScorePane();
  if (view == nullptr) return nullptr;
  // Must be read before DoPageSetup adds its step. Null can also mean an empty history;
  // RestorePreviousLayout then still compares correctly.
  COperation* before = m_undoManager.GetLastOperation();
  view->DoPageSetup(true);
  return before;
}

void COrkenna4Doc::SetViewTitle(CView* view, const CString& suffix) {
  if (view == nullptr) return;
  CWnd* frame = view->GetParentFrame();
  if (auto* child = dynamic_cast<CChildFrame*>(frame))
    child->SetTitleSuffix(suffix);
  else if (auto* midi = dynamic_cast<CMidiBaseFrame*>(frame))
    midi->SetTitleSuffix(suffix);
}

void COrkenna4Doc::Timer(UINT id) {
  if (id == 1) m_autoSave.TimerAutoSave();
}

// ---- A score from the MIDI model ---------------------------------------------------------

void COrkenna4Doc::OnConvertMidiToQvf() {
  COrkenna4App* app = GetOrkennaApp();
  if (app == nullptr || !HasMidi()) return;
  // A take under way ends first: its notes are folded in before the model
  // is snapped and converted.
  if (m_pMidi->IsRecording()) OnStopRecord();
  CMidi2ScoreDialog dialog(m_pMidi, AfxGetMainWnd());
  if (dialog.DoModal() != IDOK) return;
  const long startGrid = dialog.GetResNoteOn();
  const long endGrid = dialog.GetResNoteOffDur();
  CNoteSnapping snapping;
  snapping.m_nRoundingMode = dialog.m_nSubNoteRange;
  const long finer = std::min(startGrid, endGrid);
  // A third of the finer grid, at least 1: grids of 120 and 60 give 20, while a finer grid of 2
  // gives 1.
  snapping.m_nTolerance = finer > 2 ? finer / 3 : 1;
  snapping.m_bDetectArythmicGroups = dialog.m_bTriplets != 0;
  if (dialog.m_nNoteRange == 1)
    snapping.SnapBeginDuration(m_pMidi, startGrid, endGrid);
  else
    snapping.SnapBeginEnd(m_pMidi, startGrid, endGrid);
  if (dialog.m_nVoiceLimitIndex < 1) snapping.CutOverlappingNotes(m_pMidi, true);
  CMidi2Score::PrepareMidi(m_pMidi, dialog.m_bSplitTracks != 0, nullptr);
  UpdateAllViews(nullptr, 0, nullptr);
  {
    // NewDocMidiToScore finds its converter through CMidi2Score::m_pThis, so this object has to
    // live until OnFileNew has returned.
    CMidi2Score converter;
    converter.m_pMidi = m_pMidi;
    // These settings are static and so outlast the converter. A negative index, such as no
    // selection, becomes 0.
    CMidi2Score::m_nVoiceLimit = std::max(0, dialog.m_nVoiceLimitIndex);
    CMidi2Score::m_nDensity = std::max(0, dialog.m_nDensityIndex);
    // Must be set before OnFileNew, which makes the new document; NewDocMidiToScore clears it as
    // its first act.
    app->m_nRequestFlags |= kRequestMidiToScore;
    app->OnFileNew();
    // A new document that never reached the conversion leaves no request.
    app->m_nRequestFlags &= ~unsigned(kRequestMidiToScore);
  }
  UpdateAllViews(nullptr, 0, nullptr);
}

void COrkenna4Doc::OnUpdateConvertMidiToQvf(CCmdUI* pCmdUI) {
  // Offered when there is no score yet, or when the MIDI model belongs to a score other than this
  // document's. A model already tied to this score is not converted again.
  pCmdUI->Enable(HasMidi() && (!HasScore() || m_pMidi->GetCorrespondingScore() != m_pScore));
}

BOOL COrkenna4Doc::NewDocScrStruc() {
  COrkenna4App* app = GetOrkennaApp();
  // Cleared before any early return, so that a request which fails here does not also claim the
  // next new document.
  if (app != nullptr) app->m_nRequestFlags &= ~unsigned(kRequestScoreStructure);
  CScoreStructure4* builder = CScoreStructure4::m_pThis;
  if (builder == nullptr) return FALSE;
  CWaitCursor wait;
  MakeOperator();
  m_pScore = new CScore;
  m_pScore->CreateScoreEmpty(this);
  // The builder fills an existing score, so CreateScoreEmpty comes first. Texts and pages are
  // arranged only when the content is complete.
  builder->CreateDocument(this);
  m_pScore->RearrangeTexts();
  m_pScore->RearrangePages(nullptr);
  m_pScore->RearrangePages(nullptr);
  return TRUE;
}

BOOL COrkenna4Doc::NewDocMidiToScore() {
  COrkenna4App* app = GetOrkennaApp();
  if (app != nullptr) app->m_nRequestFlags &= ~unsigned(kRequestMidiToScore);
  CMidi2Score* converter = CMidi2Score::m_pThis;
  // Tested before anything is made: without a converter and its MIDI model the document gets no
  // score.
  if (converter == nullptr || converter->m_pMidi == nullptr) return FALSE;
  CWaitCursor wait;
  MakeOperator();
  m_pScore = new CScore;
  m_pScore->CreateScoreEmpty(this);
  // A result of 0 means that the conversion failed; the layout steps are then skipped and the
  // caller gets FALSE.
  if (converter->CreateDocument(this) == 0) return FALSE;
  m_pScore->RearrangeTexts();
  m_pScore->RearrangePages(nullptr);
  m_pScore->RearrangePages(nullptr);
  return TRUE;
}
