// CTimeSignatureChunk: drawing and the hit rectangle.
#include "score-drawing/CScoreDC.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/ILaidOutStaff.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"
#include "services/CGProperties.h"

namespace {

// One step below the bottom line to one step above the top line.
const int kRectBottom = 0x87FFF00;
const int kRectTop = 0x8800900;

// Whether the rectangle lies on a tablature staff.
bool OnTablature(const CStaffRect* rect) {
  CMeasure* first = rect->GetStaff() != nullptr ? rect->GetStaff()->GetFirstMeasure() : nullptr;
  return first != nullptr && first->GetStaff() != nullptr && first->GetStaff()->IsTabulature();
}

}  // namespace

bool CTimeSignatureChunk::ShownOnTablature() { return g_Properties->GetPropertyValue_bool(PREF_TAB_TIME_SIGNATURES); }

void CTimeSignatureChunk::CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int unit,
                                                   std::list<int>& rects, unsigned long flags) {
  if (pool == nullptr) return;
  const int index = pool->GetNew();
  CStaffRect* rect = pool->GetAt(index);
  rect->Set(this, x, kRectBottom, x + 2 * unit, kRectTop, x);
  rect->SetFlags(flags);
  rects.push_back(index);
}

void CTimeSignatureChunk::Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool) {
  if (dc == nullptr || rect == nullptr) return;
  const bool tablature = OnTablature(rect);
  const bool greyed = tablature && !ShownOnTablature();
  // Greyed signatures are a help on screen, on the staff being drawn only.
  if (greyed && (dc->IsPrintRendering() || !(flags & DRAW_ON_STAFF))) return;
  unsigned long colour = flags;
  if (IsSelected()) colour |= DRAW_SELECTED;
  if (IsHidden() || greyed) colour |= DRAW_HIDDEN;
  dc->SetDefaultColor(colour, -1, 0);
  dc->DrawTimeSignature((rect->GetRect().left + rect->GetRect().right) / 2, m_nNumerator, m_nDenominator, tablature);
  dc->RestoreColor(1);
}
