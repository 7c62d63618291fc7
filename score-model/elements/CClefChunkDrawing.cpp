// CClefChunk: drawing, the hit rectangle and the edit point.
#include "score-drawing/CScoreDC.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/structure/CMeasure.h"

namespace {

// The glyph kind drawn and the staff step the glyph is anchored at, by
// table type 0 to 11: the C clefs share one glyph at three heights, octave
// clefs add their "8" around the base clef.
const int kGlyphKinds[12] = {1, 1, 2, 4, 4, 4, 6, 7, 8, 9, 10, 11};
const int kAnchors[12] = {32770, 32770, 32774, 32770, 32772, 32774, 32770, 32770, 32774, 32774, 32772, 32774};

// The rectangle spans one step below the bottom line to one step above the
// top line of a five-line staff.
const int kClefRectBottom = 0x87FFF00;
const int kClefRectTop = 0x8800900;
// The edit point's height and kind: moved horizontally (move kind 2),
// point index 1.
const int kPointPitchEx = 0x800400;
const int kPointMoveType = 2;

// The short name of a MIDI pitch: the letter and a sharp (D# for 63).
CString ShortNoteName(int pitch) {
  static const char kLetters[] = "CDEFGAB";
  int s = ((pitch % 12) + 12) % 12;
  if (s > 4) ++s;
  CString name;
  name += kLetters[s / 2];
  if (s % 2 != 0) name += '#';
  return name;
}

}  // namespace

void CClefChunk::CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int unit, std::list<int>& rects,
                                          unsigned long flags) {
  if (pool == nullptr) return;
  int left = x;
  int width = GetWidth(unit, false);
  if (!(flags & CLEF_RECT_LINE_START)) {
    if ((flags & CLEF_RECT_SKIP_ZERO) && GetLogicalPos() == 0) return;
    left = (GetMeasure() != nullptr ? GetMeasure()->LogicalToScreen(GetLogicalPos()) : 0) + x;
    width = GetWidth(unit, true);
  }
  const int index = pool->GetNew();
  CStaffRect* rect = pool->GetAt(index);
  rect->Set(this, left, kClefRectBottom, left + width, kClefRectTop, left);
  rect->SetFlags(flags);
  rects.push_back(index);
}

void CClefChunk::Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool) {
  if (dc == nullptr || rect == nullptr) return;
  dc->SetDefaultColor(flags, -1, 0);
  const int x = rect->GetRect().left;
  if (m_nClefType == CLEF_TABLATURE && !m_Tuning.empty() && GetMeasure() != nullptr) {
    const int lines = GetMeasure()->GetFavouriteMeasureParam(MEASURE_NUM_LINES);
    const int bottom = GetMeasure()->GetFavouriteMeasureParam(MEASURE_FIRST_LINE_FIELD);
    for (int i = 0; i < lines; ++i) {
      CString name = ShortNoteName(GetMidiPitchForTabulatureString(i));
      dc->DrawSpecialTabClef(x, bottom + 2 * i, name);
    }
  } else {
    const ClefType type = m_nClefType >= 0 && m_nClefType <= CLEF_TABLATURE ? m_nClefType : CLEF_TREBLE;
    dc->DrawClef(kGlyphKinds[type], x, kAnchors[type], !(rect->GetFlags() & CLEF_RECT_LINE_START));
  }
  dc->RestoreColor(1);
}

void CClefChunk::CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points, CStaffRect* rect) {
  if (pool == nullptr || rect == nullptr || (rect->GetFlags() & CLEF_RECT_LINE_START)) return;
  const int index = pool->GetNew();
  pool->GetAt(index)->Set(rect->GetAnchorX(), kPointPitchEx, static_cast<ESMoveType>(kPointMoveType), this,
                          EDIT_POINT_HORIZONTAL);
  points.push_back(index);
}
