// CScoreContext: the commands that act on the selected bars of every part
// or on the whole score: chord symbols aligned at the bottom, automatic
// beams and spacing in the selected bars, and the velocity and tempo
// resets and normalisations of the controller lanes. Each is one undoable
// step; the velocity and tempo commands leave none when nothing changed.
// Also the current page's scanned image, for the image information command.
#include "editing/CScoreContext.h"
#include "editing/IScoreEditorView.h"
#include "framework/windows/CDocument.h"
#include "layout/CQVFPage.h"
#include "operations/CScoreOperator.h"
#include "score-model/elements/CGuitarChordChunk.h"
#include "score-model/structure/CScore.h"

namespace {

const unsigned int IDS_UNDO_ALIGN_CHORDS = 41745;
const unsigned int IDS_UNDO_AUTO_BEAMS = 44194;
const unsigned int IDS_UNDO_AUTO_SPACE = 44195;
// Nothing in the selected bars to beam or space.
const unsigned int IDS_NOTHING_TO_APPLY = 44196;

}  // namespace

void CScoreContext::AlignChordsToBottom() {
  // The selected chord symbols; without a selection, all of them.
  m_pOperator->BeginOperation(IDS_UNDO_ALIGN_CHORDS);
  if (!m_pScore->ChunksAlignBottom(m_pOperator, CGuitarChordChunk::kType, true))
    m_pScore->ChunksAlignBottom(m_pOperator, CGuitarChordChunk::kType, false);
  m_pOperator->FinishOperation();
  RearrangePages();
}

void CScoreContext::ApplyAutoToSelectedMeasures(bool beams) {
  m_pOperator->BeginOperation(beams ? IDS_UNDO_AUTO_BEAMS : IDS_UNDO_AUTO_SPACE);
  const bool applied = beams ? m_pScore->ApplyAutoBeamsInSelectedMeasures(m_pOperator)
                             : m_pScore->ApplyAutoSpaceInSelectedMeasures(m_pOperator);
  if (!applied && m_pView != nullptr) m_pView->ShowEditorMessage(IDS_NOTHING_TO_APPLY);
  // Twice: the second pass settles what the first moved.
  m_pScore->RearrangePages(nullptr);
  m_pScore->RearrangePages(nullptr);
  m_pOperator->FinishOperation();
}

void CScoreContext::ApplyAutoBeamsToSelectedMeasures() { ApplyAutoToSelectedMeasures(true); }

void CScoreContext::ApplyAutoSpaceToSelectedMeasures() { ApplyAutoToSelectedMeasures(false); }

void CScoreContext::ClearVelocity() {
  CWaitCursor wait;
  if (m_pScore->ClearVelocity(m_pOperator) && m_pView != nullptr) m_pView->UpdateAllViews();
}

void CScoreContext::NormalizeVelocity(double factor) {
  CWaitCursor wait;
  if (m_pScore->NormalizeVelocity(m_pOperator, factor) && m_pView != nullptr) m_pView->UpdateAllViews();
}

void CScoreContext::ClearTempo() {
  CWaitCursor wait;
  if (!m_pScore->ClearTempo(m_pOperator)) return;
  RecreateSystemRectanglesForTempoController();
  if (m_pView != nullptr) m_pView->UpdateAllViews();
}

void CScoreContext::NormalizeTempo(double factor) {
  CWaitCursor wait;
  if (!m_pScore->NormalizeTempo(m_pOperator, factor)) return;
  RecreateSystemRectanglesForTempoController();
  if (m_pView != nullptr) m_pView->UpdateAllViews();
  // The lines moved: the next validation finds the geometry anew.
  m_nLayoutStamp = 0;
}

bool CScoreContext::GetCurrentPageImage(CString& file, int& imagePage) {
  if (!Validate() || m_pPage == nullptr) return false;
  return m_pPage->GetAssociatedImageData(file, imagePage);
}

bool CScoreContext::HasCurrentPageImage() {
  CString file;
  int imagePage = 0;
  return GetCurrentPageImage(file, imagePage);
}
