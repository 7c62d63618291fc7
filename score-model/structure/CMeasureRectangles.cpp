// CMeasure: the hit-test rectangles a measure lays down on its laid-out
// staff (its line-start clef and key, its bar's time signature, its chunks,
// lyrics, barlines and the next line's warnings), and the staff-wide lyric
// and voice questions the laid-out staff asks of it.
#include <list>

#include "score-base/palette-state/CEMFPalettes.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CQVFSystemReferenceData.h"
#include "score-model/structure/CSystem.h"
#include "services/IPropertiesOwner.h"

namespace {

// Document setting: a line-start clef only where it really stands.
const unsigned int IDP_CLEF_ONLY_WHERE_SET = 8254;
// The vertical band of a barline rectangle (packed positions).
const int kBarlineTop = 0x8800900;
const int kBarlineBottom = 0x87FFF00;

// Hidden symbols get rectangles only while the palette shows hidden symbols.
bool skipped(const CChunk* chunk) {
  // A null chunk counts as skipped, so callers can test and dereference in one condition without a
  // null check of their own.
  return chunk == nullptr || (chunk->IsHidden() && !thePal.IsSet(PAL_HIDDEN_SYMBOLS));
}

bool isRepeatStart(BarlineType style) { return style == 4 || style == 6 || style == 7 || style == 8; }

}  // namespace

void CMeasure::CalculateChunksRectangles(CRectManager<CStaffRect>* rects, int x, int unit, std::list<int>& ids,
                                         std::list<int>& lyricIds, bool lineStart, bool lineEnd,
                                         CQVFSystemReferenceData& ref) {
  // The origin is stored before the null test, so a call without a rectangle manager still moves
  // the measure to x and does nothing else.
  m_nOriginX = x;
  if (rects == nullptr) return;
  CClefChunk* clef = m_pBeginingClef;
  // The beginning clef may belong to an earlier measure and merely run on into this one. At a line
  // start it is laid down all the same, unless the document setting restricts it to the measure
  // that owns it. Without a properties owner the setting counts as off.
  if (lineStart && !skipped(clef)) {
    const bool here = clef->GetMeasure() == this;
    IPropertiesOwner* properties = GetDocProperties();
    const bool onlyWhereSet = properties != nullptr && properties->GetPropertyValue_int(IDP_CLEF_ONLY_WHERE_SET) != 0;
    if (here || !onlyWhereSet) {
      // Only a clef owned by this measure at position 0 passes 1. One running on from an earlier
      // measure, or owned here but standing later, passes 0x81, which is the same 1 with bit 0x80
      // added.
      const bool atStart = here && clef->GetLogicalPos() == 0;
      clef->CalculateChunkRectangles(rects, x + ref.m_nZoneStart, unit, ids, atStart ? 1 : 0x81);
    }
  }
  CKeySignatureChunk* key = m_pKeySignature;
  // A line start repeats the key in force, while further along the line it appears only in the
  // measure where it begins.
  if (!skipped(key) && (lineStart || key->IsFirst(this)))
    key->CalculateChunkRectangles(rects, x + ref.m_nClefEnd, unit, ids, lineStart ? 1 : 0, clef);
  CTimeSignatureChunk* time = m_pSystem != nullptr ? m_pSystem->GetTimeSignature() : nullptr;
  // Unlike the clef and key, the time signature is not repeated at a line start. The skipped test
  // comes first because time is null when there is no system.
  if (!skipped(time) && time->IsFirst(m_pSystem))
    time->CalculateChunkRectangles(rects, x + ref.m_nKeyEnd, unit, ids, 0);
  for (CMeasureChunk* chunk : m_Chunks)
    if (!skipped(chunk)) chunk->CalculateChunkRectangles(rects, x, unit, ids, lineStart ? 2 : 0);
  CalculateLyricRectangles(rects, x, unit, lyricIds);
  // From here on only the last measure of a line goes further, and only if another bar follows.
  if (!lineEnd || m_pSystem == nullptr) return;
  CSystem* next = m_pSystem->GetNextSystem();
  if (next == nullptr) return;
  // The warnings stand after the closing barline: a gap, the time
  // signature, then the keys.
  const int zone = x + m_pSystem->GetCurrentWidth() - ref.m_nWarningEnd + (ref.m_nWarningEnd - ref.m_nWarningKeysEnd);
  CTimeSignatureChunk* nextTime = next->GetTimeSignature();
  // The comparison is by chunk, not by value: the same chunk running on into the next bar means no
  // change to warn of.
  if (nextTime != nullptr && nextTime != time && nextTime->GetShowChange() && !skipped(nextTime))
    nextTime->CalculateChunkRectangles(rects, zone, unit, ids, 0);
  CMeasure* nextMeasure = GetNextMeasure();
  CKeySignatureChunk* nextKey = nextMeasure != nullptr ? nextMeasure->GetKeySignature() : nullptr;
  // The key is laid out against the next measure's beginning clef, since that is the clef it will
  // be read in.
  if (nextKey != nullptr && nextKey != key && nextKey->GetShowChange() && !skipped(nextKey))
    nextKey->CalculateChunkRectangles(rects, zone + ref.m_nWarningTime, unit, ids, 1, nextMeasure->GetBeginingClef());
}

void CMeasure::CalculateBarlineRect(CRectManager<CStaffRect>* rects, bool opening, int x, int halfWidth,
                                    std::list<int>& ids, std::list<int>& jumpIds, bool withJumps, bool lineStart,
                                    bool lineEnd, CQVFSystemReferenceData& ref) {
  CBarlineChunk* barline = m_pSystem != nullptr ? m_pSystem->GetBarline(opening) : nullptr;
  // A skipped barline also loses its jump rectangles, as the return comes before them.
  if (rects == nullptr || skipped(barline)) return;
  // At a line start the rectangle does not reach left of x, and an opening barline's is widened by
  // the zone start. With x 100, halfWidth 10 and m_nZoneStart 30, an opening barline at a line
  // start spans 100 to 140; a closing one in mid-line spans 90 to 110.
  const int left = lineStart ? x : x - halfWidth;
  const int right = (opening ? x + ref.m_nZoneStart : x) + halfWidth;
  unsigned long flags = STAFFRECT_BARLINE;
  if (lineStart) flags |= STAFFRECT_LINE_START;
  if (lineEnd) flags |= STAFFRECT_LINE_END;
  const int index = rects->GetNew();
  rects->GetAt(index)->Set(barline, left, kBarlineTop, right, kBarlineBottom, x);
  rects->GetAt(index)->SetFlags(flags);
  ids.push_back(index);
  if (withJumps) barline->CalculateJumpsRectangles(rects, x, jumpIds, halfWidth, lineStart, lineEnd);
  // A repeat start at a line start gets a second rectangle for the same barline, beyond the time
  // signature, so ids can grow by two in one call. With x 100, m_nTimeEnd 80 and halfWidth 10 it
  // spans 170 to 190.
  if (lineStart && isRepeatStart(barline->GetStyle())) {
    const int repeatX = x + ref.m_nTimeEnd;
    const int second = rects->GetNew();
    rects->GetAt(second)->Set(barline, repeatX - halfWidth, kBarlineTop, repeatX + halfWidth, kBarlineBottom, repeatX);
    rects->GetAt(second)->SetFlags(STAFFRECT_LINE_START_REPEAT | STAFFRECT_BARLINE);
    ids.push_back(second);
  }
}

void CMeasure::CalculateLyricRectangles(CRectManager<CStaffRect>* rects, int x, int y, std::list<int>& lyricIds) {
  // Hidden events are not filtered out here, unlike in the chunk loop of
  // CalculateChunksRectangles.
  for (CMeasureChunk* chunk : m_Chunks)
    if (chunk->GetType() == CVerticalEventChunk::kType)
      static_cast<CVerticalEventChunk*>(chunk)->CalculateLyricRectangles(rects, x, y, lyricIds, 0);
}

bool CMeasure::ContainsVoice(int voice) const {
  // Voices run from 0 to 3; anything else is answered before an event is asked for its stem.
  if (voice < 0 || voice > 3) return false;
  for (CMeasureChunk* chunk : m_Chunks)
    if (chunk->GetType() == CVerticalEventChunk::kType &&
        static_cast<CVerticalEventChunk*>(chunk)->GetStem(voice) != nullptr)
      return true;
  return false;
}

// A measure without vertical events counts as empty for every verse, and the first event with text
// settles the answer as false.
bool CMeasure::IsLyricLineEmpty(int verse) const {
  for (CMeasureChunk* chunk : m_Chunks)
    if (chunk->GetType() == CVerticalEventChunk::kType &&
        !static_cast<CVerticalEventChunk*>(chunk)->GetLyric(verse).IsEmpty())
      return false;
  return true;
}

void CMeasure::InsertLyricLine(CScoreOperator* op, int verse) {
  for (CMeasureChunk* chunk : m_Chunks)
    if (chunk->GetType() == CVerticalEventChunk::kType)
      static_cast<CVerticalEventChunk*>(chunk)->InsertLyricLine(op, verse);
}

void CMeasure::RemoveLyricLine(CScoreOperator* op, int verse) {
  for (CMeasureChunk* chunk : m_Chunks)
    if (chunk->GetType() == CVerticalEventChunk::kType)
      static_cast<CVerticalEventChunk*>(chunk)->RemoveLyricLine(op, verse);
}
