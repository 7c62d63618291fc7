// CMeasure: what a measure draws itself on its laid-out staff (the staff
// lines, the marks of a selected, highlighted or wrong measure, the bar's
// multi-measure rest) and the ledger lines of its events.
#include "score-drawing/CScoreDC.h"
#include "score-model/elements/CVeBaseChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/elements/CVisitingVe.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CSystem.h"
#include "services/IPropertiesOwner.h"

namespace {

// The document setting that marks measures whose durations are wrong.
const unsigned int IDP_SHOW_WRONG_MEASURES = 8252;
// Draw flag: draw without the selection and error marks (printing, images).
const unsigned long kPlainDrawing = 0x80;

}  // namespace

void CMeasure::Draw(CScoreDC* dc, unsigned long flags, ILaidOutStaff*, bool clearBackground) {
  if (dc == nullptr) return;
  IPropertiesOwner* properties = GetDocProperties();
  const bool showWrong = properties != nullptr && properties->GetPropertyValue_bool(IDP_SHOW_WRONG_MEASURES);
  bool highlighted = IsSelected() || IsHighlighted();
  bool error = m_bError && showWrong;
  if (flags & kPlainDrawing) highlighted = error = false;
  const int width = GetCurrentWidth();
  dc->DrawStaffLines(m_nNumStaffLines, m_nFirstLineField, m_nHiddenLines, width, m_bRepeatLastMeasure,
                     highlighted, error, clearBackground);
  const int count = m_pSystem != nullptr ? m_pSystem->GetMultiRest() : 0;
  if (count > 0) {
    const int begin = GetCurrentBeginZoneWidth(), end = GetCurrentEndingZoneWidth();
    dc->DrawMultiMeasureRest(begin + (width - begin - end) / 2, count);
  }
}

void CMeasure::DrawLedgerLines(CScoreDC* dc) {
  for (CMeasureChunk* chunk : m_Chunks) {
    if (chunk->GetType() == CVerticalEventChunk::kType || chunk->GetType() == CVisitingVe::kType)
      static_cast<CVeBaseChunk*>(chunk)->DrawLedgerLines(dc, 0);
  }
}
