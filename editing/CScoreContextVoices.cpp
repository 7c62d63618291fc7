// CScoreContext: the stem, beam and voice commands on the selection of the
// current part. Each one is one undoable step of the score model's own
// edit; what must be laid out again afterwards differs by command. The
// unify command runs its dialog and then the unification as a progress
// job, one undoable step.
#include "editing/CScoreContext.h"
#include "editing/IScoreEditorView.h"
#include "layout/CQVFSystem.h"
#include "operations/CScoreOperator.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "services/CProgressInterface.h"

namespace {

// The operations' names.
const unsigned int IDS_UNDO_SWAP_STEMS = 44155;
const unsigned int IDS_UNDO_FLIP_STEMS = 44092;
const unsigned int IDS_UNDO_SPLIT_VOICES = 44099;
const unsigned int IDS_UNDO_BEAM_NOTES = 44016;
const unsigned int IDS_UNDO_DEFAULT_VOICES = 44100;
const unsigned int IDS_UNDO_HALF_BEAM = 44197;
const unsigned int IDS_UNDO_VERTICAL_ALIGNMENT = 44136;
const unsigned int IDS_UNDO_UNIFY = 44157;

// Carries the job's input through the void pointer that the progress procedure receives. It lives
// on the stack of UnifyScore, so its address is good only until that block ends. A null
// currentLineFirstBar means there is no current line.
struct UnifyJob {
  CScore* score;
  CPart* part;
  CSystem* currentLineFirstBar;
  CScoreOperator* op;
  UnifyScoreChoice choice;
};

// Runs all the unifications inside one operation, so a single undo takes them back together. Six
// steps are announced and Step(1) is called six times whatever was chosen: a choice that is
// switched off still counts its step, and the bar reaches its end.
int UnifyScoreProc(CProgressInterface* progress, void* data) {
  const auto* job = static_cast<const UnifyJob*>(data);
  CPart* part = job->part;
  CScoreOperator* op = job->op;
  const UnifyScoreChoice& c = job->choice;
  op->BeginOperation(IDS_UNDO_UNIFY);
  progress->BeginSubproces(6);
  // The two removals run without asking the choices, before the optional parts below.
  part->RemoveDuplicateSignatures(op, progress);
  progress->Step(1);
  part->RemoveUselessClefs(op, progress);
  progress->Step(1);
  if (c.keySignatures) {
    if (c.keyOnFirstMeasure)
      part->UnifyKeySignatures_BasedOnFirstMeasure(op);
    else
      part->UnifyKeySignatures_BasedOnFirstStaff(op);
  }
  progress->Step(1);
  if (c.timeSignatures) part->UnifyTimeSignatures_BasedOnFirstSystem(op);
  progress->Step(1);
  if (c.clefs) part->UnifyClefSigns_BasedOnFirstMeasure(op, c.clefOption);
  progress->Step(1);
  if (c.spacing) {
    CSystemManager* grid = part->GetSystemManager();
    // The bar whose spacing the others take is the part's first bar or the first bar of the
    // current line. Either can be null, and then the spacing is left alone while the step is still
    // counted.
    CSystem* reference = c.spacingOnPartFirstBar ? (grid != nullptr ? grid->GetFirstSystem() : nullptr)
                                                 : job->currentLineFirstBar;
    if (reference != nullptr) part->UnifySpaces_BasedOnSystem(op, reference);
  }
  progress->Step(1);
  progress->EndSubproces();
  op->FinishOperation();
  return 1;
}

}  // namespace

// The common guard of the commands below. A non-null result also proves that m_pPart and
// m_pOperator are set, so the commands use both without testing them again; a null result makes
// them return before an operation is opened.
CSystemManager* CScoreContext::SelectionGrid() {
  if (!Validate() || m_pPart == nullptr || m_pOperator == nullptr) return nullptr;
  return m_pPart->GetSystemManager();
}

void CScoreContext::SwapStems() {
  if (SelectionGrid() == nullptr) return;
  m_pOperator->BeginOperation(IDS_UNDO_SWAP_STEMS);
  m_pPart->SwapStems(m_pOperator);
  m_pOperator->FinishOperation();
  CancelSelectionRect(true);
}

// Returns what the part reports. False also comes back when there is no grid to work on, in which
// case nothing was begun. The pages are laid out again whether or not anything flipped.
bool CScoreContext::FlipStems() {
  if (SelectionGrid() == nullptr) return false;
  m_pOperator->BeginOperation(IDS_UNDO_FLIP_STEMS);
  const bool flipped = m_pPart->FlipStems(m_pOperator);
  m_pOperator->FinishOperation();
  RearrangePages();
  CancelSelectionRect(true);
  return flipped;
}

void CScoreContext::SplitVoices() {
  if (SelectionGrid() == nullptr) return;
  m_pOperator->BeginOperation(IDS_UNDO_SPLIT_VOICES);
  m_pPart->SplitVoices(m_pOperator);
  m_pOperator->FinishOperation();
  CancelSelectionRect(true);
}

void CScoreContext::BeamNotes() {
  if (SelectionGrid() == nullptr) return;
  m_pOperator->BeginOperation(IDS_UNDO_BEAM_NOTES);
  m_pPart->BeamNotes(m_pOperator);
  m_pOperator->FinishOperation();
  // A second pass settles what the first one moved.
  RearrangePages();
  RearrangePages();
  CancelSelectionRect(true);
}

// Keeps the grid that the guard returns, because its staves are walked once the part has reset the
// voices.
void CScoreContext::DefaultVoices() {
  CSystemManager* grid = SelectionGrid();
  if (grid == nullptr) return;
  m_pOperator->BeginOperation(IDS_UNDO_DEFAULT_VOICES);
  m_pPart->DefaultVoices(m_pOperator);
  // The first measure of each staff reorders the staff's following
  // measures too.
  for (int s = 0; s < grid->GetNumOfStaffs(); ++s) {
    CStaff* staff = grid->GetStaffRef(s);
    CMeasure* first = staff != nullptr ? staff->GetMeasure(0) : nullptr;
    if (first != nullptr) first->ReorderVoices(m_pOperator, false, false);
  }
  // Closed only after the reordering, so that one undo reverts the new voices and the new order
  // together.
  m_pOperator->FinishOperation();
  CancelSelectionRect(true);
}

void CScoreContext::HalfBeamDirection() {
  if (SelectionGrid() == nullptr) return;
  m_pOperator->BeginOperation(IDS_UNDO_HALF_BEAM);
  m_pPart->HalfBeamDirection(m_pOperator);
  m_pOperator->FinishOperation();
  CancelSelectionRect(true);
}

void CScoreContext::VerticalAlignment() {
  if (SelectionGrid() == nullptr) return;
  m_pOperator->BeginOperation(IDS_UNDO_VERTICAL_ALIGNMENT);
  m_pPart->VerticalAlignment(m_pOperator);
  m_pOperator->FinishOperation();
  CancelSelectionRect(true);
}

// The staff count is taken over all parts of the score and only feeds the dialog; the unification
// itself works on the current part. Refusing the dialog returns before the job starts, so no
// operation is left on the undo list.
void CScoreContext::UnifyScore() {
  if (m_pScore == nullptr || m_pView == nullptr) return;
  int largest = 0;
  for (int i = 0; i < m_pScore->GetNumOfParts(); ++i) {
    CPart* part = m_pScore->GetPart(i);
    CSystemManager* grid = part != nullptr ? part->GetSystemManager() : nullptr;
    if (grid != nullptr && grid->GetNumOfStaffs() > largest) largest = grid->GetNumOfStaffs();
  }
  if (!Validate() || m_pPart == nullptr || m_pOperator == nullptr) return;
  UnifyScoreChoice choice;
  // The dialog stores its own "after every recognition" answer.
  if (!m_pView->RunUnifyDialog(largest, choice)) return;
  {
    UnifyJob job{m_pScore, m_pPart, m_pSystem != nullptr ? m_pSystem->GetFirstSystem() : nullptr, m_pOperator,
                 choice};
    // The busy mark is set and cleared here only if it was not set already. Clearing it regardless
    // would end the mark of an operation that was running around this one.
    const bool wasBusy = m_pView->IsDocumentDuringOperation();
    if (!wasBusy) m_pView->SetDocumentDuringOperation(true);
    CProgressInterface progress(UnifyScoreProc, &job, false);
    progress.Run();
    if (!wasBusy) m_pView->SetDocumentDuringOperation(false);
  }
  // Laid out after the job has closed its operation and the busy mark is back to what it was.
  RearrangePages();
}
