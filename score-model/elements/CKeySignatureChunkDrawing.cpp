// CKeySignatureChunk: drawing and the hit rectangle.
#include "score-drawing/CScoreDC.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CStaffRect.h"

namespace {

// One step below the bottom line to one step above the top line.
const int kRectBottom = 0x87FFF00;
const int kRectTop = 0x8800900;

}  // namespace

void CKeySignatureChunk::CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int unit,
                                                  std::list<int>& rects, unsigned long flags, CClefChunk* clef) {
  if (pool == nullptr) return;
  const int width = GetWidth(unit, !(flags & 1));
  if (width == 0) return;
  const int index = pool->GetNew();
  CStaffRect* rect = pool->GetAt(index);
  rect->Set(this, x, kRectBottom, x + width, kRectTop, x);
  rect->SetFlags(flags);
  rect->SetClef(clef);
  rects.push_back(index);
}

void CKeySignatureChunk::Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool) {
  if (dc == nullptr || rect == nullptr) return;
  const ClefType clef = rect->GetClef() != nullptr ? rect->GetClef()->GetClefType() : CLEF_TREBLE;
  // Percussion and tablature staves show no key.
  if (clef == CLEF_PERCUSSION || clef == CLEF_TABLATURE) return;
  const int* pitches = CClefChunk::GetKeyPitches(clef, m_nKind == KEY_FLATS);
  dc->SetDefaultColor(IsHidden() ? flags | DRAW_HIDDEN : flags, -1, 0);
  int naturals = 0;
  const int* naturalPitches = nullptr;
  if (!(rect->GetFlags() & 1)) {
    naturals = GetNumNaturals();
    if (naturals > 0) {
      // The accidentals the new key keeps are not cancelled.
      naturalPitches = CClefChunk::GetKeyPitches(clef, m_pPrevious->m_nKind == KEY_FLATS);
      if (m_pPrevious->m_nKind == m_nKind) naturalPitches += m_nCount;
    }
  }
  dc->DrawKeySignature(rect->GetRect().left, m_nKind, naturals, naturalPitches, m_nCount, pitches);
  dc->RestoreColor(1);
}
