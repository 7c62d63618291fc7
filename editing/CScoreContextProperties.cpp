// CScoreContext: the arrow tool. A click opens the editor of the symbol
// under the pointer; what the editor answers is one undo step.
#include "editing/CScoreContext.h"

#include "editing/IScoreEditorView.h"
#include "layout/CQVFStaff.h"
#include "layout/CQVFSystem.h"
#include "operations/CScoreOperator.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "score-model/elements/CExpressionChunk.h"
#include "score-model/elements/CGuitarChordChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CTempoMarkChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"

namespace {

const unsigned int kUndoProperties = 44164;
const int kOwnStaff = 0x80000;
const int kBottomLine = 0x8000;
const int kStepMask = 0xFFFF;
// The tool bits a symbol's own acceptance test is asked about.
const uint32_t kToolMask = 0x130BF58;

// Whether a staff step lies on the measure's lines, one step of slack
// below the bottom line.
bool OnStaffLines(const CMeasure* measure, int pitch) {
  const int lines = measure->GetRealNumStaffLines() > 0 ? measure->GetRealNumStaffLines() : 5;
  const int step = pitch & kStepMask;
  return step >= kBottomLine - 1 && step <= kBottomLine + 2 * lines - 1;
}

}  // namespace

bool CScoreContext::PropertiesButtonClick(CPointEx& q) {
  if (IsInPrintPreview()) return true;
  Validate();
  CStaffRect* rect = m_pStaffRect;
  CChunk* chunk = rect != nullptr ? rect->GetChunk() : nullptr;
  if (chunk != nullptr &&
      rect->IsOperationRealizable(static_cast<int>(thePal.GetFlags() & kToolMask), thePal.GetActiveCommand(), 0)) {
    const unsigned long type = chunk->GetType();
    if (type == CTempoMarkChunk::kType) {
      TempoMarkProperties();
      return true;
    }
    if (type == CExpressionChunk::kType) {
      InsertExpression(q.m_normal.x, 0, static_cast<CExpressionChunk*>(chunk));
    } else if (type == CGuitarChordChunk::kType) {
      ChangeGuitarChord(static_cast<CGuitarChordChunk*>(chunk), 0, thePal.IsSet(PAL_HIDDEN_SYMBOLS), true);
    }
  } else if (m_pStaff != nullptr) {
    // A multi-bar rest has no rectangle of its own: the click must lie on
    // the staff lines of a bar that holds one.
    int logical = 0;
    CMeasure* measure = MeasureAt(q.m_normal.x, logical);
    CSystem* bar = measure != nullptr ? measure->GetSystem() : nullptr;
    if (bar != nullptr && bar->GetMultiRest() != 0) {
      m_DC.SetCurrentStaff(m_pStaff);
      if (OnStaffLines(measure, m_DC.GetStaffPitchNumber(q.m_zoomed.y, false, kOwnStaff)))
        MultiMeasureRestProperties(bar);
    }
  }
  // What an editor changed may move the tempo the line's first bar starts
  // with; the tempo lane's rectangles follow.
  if (m_pSystem != nullptr) {
    if (CSystem* first = m_pSystem->GetFirstSystem(); first != nullptr && first->GetSystemManager() != nullptr)
      first->GetSystemManager()->UpdateBeginningTempo();
    if (m_bVelocityView || m_bTempoView) m_pSystem->CreateRectangles(false);
  }
  return false;
}

void CScoreContext::TempoMarkProperties() {
  auto* mark = m_pStaffRect != nullptr ? dynamic_cast<CTempoMarkChunk*>(m_pStaffRect->GetChunk()) : nullptr;
  // A hidden mark made by the tempo lane is edited there, not here.
  if (mark == nullptr || !mark->IsDisplayed() || m_pView == nullptr) return;
  QVF_DURATION duration = QVF_QUARTER;
  int dots = 0, value = 0;
  mark->GetData(duration, dots, value);
  int base = duration;
  if (!m_pView->RunTempoDialog(base, dots, value)) return;
  mark->ChangeData(m_pOperator, static_cast<QVF_DURATION>(base), dots, value);
}

void CScoreContext::MultiMeasureRestProperties(CSystem* bar) {
  if (bar == nullptr) return;
  int count = bar->GetMultiRest();
  if (!thePal.AskMultiRestCount(count)) return;
  m_pOperator->BeginOperation(kUndoProperties);
  bar->SetMultiRest(m_pOperator, count);
  m_pOperator->FinishOperation();
  RearrangePages();
}
