// The score view's transpose command: the transpose dialog with the
// remembered choices, then the bars of the chosen range transposed by the
// transposition job inside one undoable operation.
#include <algorithm>
#include <list>

#include "app/COrkenna4View.h"
#include "editing/CScoreContext.h"
#include "editor-selection/CSelection.h"
#include "framework/foundation/AfxMessageBox.h"
#include "operations/CScoreOperator.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "ui/CTransposeDlg.h"
#include "ui/CTransposeScore.h"

namespace {

// The undo name of a transposition and the notice after one the job asks
// to be checked.
const UINT IDS_TRANSPOSE = 44184;
const UINT IDS_TRANSPOSE_WARNING = 24744;

// The measures of a range of the part: staff by staff (one staff, or all
// for -1), bar by bar; only the bars numbered first to last unless every
// bar is asked for.
std::list<CMeasure*> RangeMeasures(CPart* part, int staff, bool allBars, int first, int last) {
  std::list<CMeasure*> measures;
  CSystemManager* grid = part != nullptr ? part->GetSystemManager() : nullptr;
  if (grid == nullptr) return measures;
  for (int s = 0; s < grid->GetNumOfStaffs(); ++s) {
    if (staff >= 0 && s != staff) continue;
    for (int b = 0; b < grid->GetNumOfSystems(); ++b) {
      CSystem* bar = grid->GetSystemRef(static_cast<unsigned long>(b));
      if (bar == nullptr) continue;
      if (!allBars && (bar->GetNumber() < first || bar->GetNumber() > last)) continue;
      if (CMeasure* measure = bar->GetMeasureRef(s)) measures.push_back(measure);
    }
  }
  return measures;
}

}  // namespace

void COrkenna4View::OnTranspose() {
  if (m_pContext == nullptr || m_pContext->GetScore() == nullptr || m_pContext->GetOperator() == nullptr) return;
  m_pContext->Validate();
  CTypePageStore store;
  store.StoreFromProfile();
  CSelection selection;
  if (CSelection* current = m_pContext->GetSelection()) selection = *current;
  const bool hasSelection = !selection.IsEmpty();
  if (hasSelection) selection.GetMeasuresFromChunks();
  CTransposeDlg dialog(m_pContext, &selection, hasSelection ? 1 : 0, this);
  store.Restore(dialog);
  CPart* part = m_pContext->GetPart();
  if (part == nullptr && m_pContext->GetScore()->GetNumOfParts() > 0) part = m_pContext->GetScore()->GetPart(0);
  CMeasure* first = nullptr;
  if (CStaff* staff = m_pContext->GetStaff() != nullptr && part != nullptr && part->GetSystemManager() != nullptr
                          ? part->GetSystemManager()->GetStaffRef(std::max(0, m_pContext->GetStaffIndex()))
                          : nullptr)
    first = staff->GetMeasure(0);
  dialog.ResetKeyAndClef(first);
  const int oldClef = dialog.GetClef();
  const int oldKey = dialog.GetKey();
  if (dialog.DoModal() != IDOK) return;

  dialog.m_nOctaves = std::clamp(dialog.m_nOctaves, -2, 2);
  dialog.m_nInterval = std::clamp(dialog.m_nInterval, -12, 12);
  store.Store(dialog);
  store.RestoreToProfile();
  const int staffIndex = dialog.m_nStaffIndex - 1;
  const int voice = dialog.m_nVoiceIndex - 1;
  const int newKey = dialog.GetKey();
  const int type = dialog.GetTransposeType();
  const int direction = dialog.GetTransposeDirection();

  CSelection range;
  if (dialog.m_nRangeMode == 1 && hasSelection)
    range = selection;
  else
    range.GetMeasures() = RangeMeasures(part, staffIndex, dialog.m_nRangeMode == 0, dialog.m_nFirstBar,
                                        dialog.m_nLastBar);
  CScore* score = m_pContext->GetScore();
  CTransposeScore job(m_pContext, &range, part != nullptr ? score->GetPartNum(part) : 0, dialog.m_nFirstBar,
                      dialog.m_nLastBar, oldKey, newKey, staffIndex, voice, dialog.m_bAdjustStems,
                      dialog.m_bChordSymbols, type, dialog.m_nEnharmonicMode, oldClef, dialog.m_bRests);
  CScoreOperator* op = m_pContext->GetOperator();
  const GCLAttachMode attach = dialog.m_bAttachDiagrams ? 1 : 0;
  BeginScoreModify();
  // The job runs on the progress worker: the view does not draw the score
  // while it changes.
  const bool wasBusy = IsDocumentDuringOperation();
  if (!wasBusy) SetDocumentDuringOperation(true);
  op->BeginOperation(IDS_TRANSPOSE);
  switch (type) {
    case TRANSPOSE_KEY: job.SetupTranspose(op, newKey - oldKey, direction, attach); break;
    case TRANSPOSE_INTERVAL: job.SetupTranspose(op, dialog.m_nInterval, direction, attach); break;
    case TRANSPOSE_CLEF: job.SetupTranspose(op, dialog.GetClef(), dialog.m_nOctaves, attach); break;
    default: break;
  }
  const int done = job.Transpose();
  op->FinishOperation();
  if (!wasBusy) SetDocumentDuringOperation(false);
  m_pContext->RearrangePages();
  Invalidate(TRUE);
  UpdateAllViews();
  FinishScoreModify(true);
  if (done != 0 && job.GetWarning()) AfxMessageBox(IDS_TRANSPOSE_WARNING);
}
