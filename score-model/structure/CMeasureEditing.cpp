// CMeasure: dividing and joining measures, bulk removal of their content
// and the removal of a measure.
#include <algorithm>
#include <vector>

#include "operations/CScoreIdGenerator.h"
#include "operations/CScoreOperator.h"
#include "score-model/atoms/CScoreAtomOperation.h"
#include "score-model/atoms/COpKeySignatureChg.h"
#include "score-model/atoms/COpMeasureDel.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/atoms/COpLongChunkDel.h"
#include "score-model/atoms/COpLongChunkEndDel.h"
#include "score-model/elements/CLongChunkData.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CMeasureChunk.h"
#include "score-model/elements/CTempoMarkChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CScoreObjectList.h"
#include "score-model/structure/CPasteAssociationsMap.h"
#include "score-model/structure/ClipboardData.h"
#include "score-base/midi-link/CMidiSyncObject.h"
#include "score-model/structure/IMidiTwinMeasure.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"

namespace {

// Logical positions run from 0 at a bar's left edge to kScale at its right edge, both included,
// however wide the bar is drawn.
const int kScale = 32768;
const unsigned long kVert = MakeTypeCode("vert");
const unsigned long kLongPedalStep = MakeTypeCode("ped^");
// Undo name of making a measure repeat the one before it.
const unsigned int kUndoRepeatLast = 44086;

// A snapshot for loops that move or remove chunks, since those calls change m_Chunks while the
// loop runs. It holds bare pointers, so a loop whose removals can take other chunks along has to
// check that a chunk is still there before using it.
std::vector<CMeasureChunk*> Copy(const CMeasureChunksStorageType& chunks) {
  return std::vector<CMeasureChunk*>(chunks.begin(), chunks.end());
}

const unsigned long kTempoMark = MakeTypeCode("temk");
const unsigned long kTempoWord = MakeTypeCode("temp");
const unsigned long kText = MakeTypeCode("text");
const unsigned long kClefType = MakeTypeCode("clef");

// Compares addresses only, so it may be asked about a chunk that has already been deleted. A null
// list contains nothing.
bool Listed(const CScoreObjectList* list, const CMeasureChunk* chunk) {
  return list != nullptr && std::find(list->begin(), list->end(), chunk) != list->end();
}

// The order of two places on a staff: bar index, then logical position.
long long Place(const CMeasure* measure, int pos) {
  // A measure without a system counts as bar 0.
  long long bar = measure != nullptr && measure->GetSystem() != nullptr ? measure->GetSystem()->GetIndex() : 0;
  // The stride is kScale + 1 because kScale itself is a valid position. The end of bar 2 gives 2 *
  // 32769 + 32768 = 98306, and the start of bar 3 gives 98307, so the two stay distinct and in
  // order.
  return bar * (kScale + 1) + pos;
}

// The marker lies before (after) the place; a missing marker does neither.
bool Before(const CMeasureChunk* marker, const CMeasure* measure, int pos) {
  // The comparison is strict: a marker exactly at the place is neither before nor after it.
  // TrimLongChunkEnd relies on this when it negates the result.
  return marker != nullptr && Place(marker->GetMeasure(), marker->GetLogicalPos()) < Place(measure, pos);
}
bool After(const CMeasureChunk* marker, const CMeasure* measure, int pos) {
  return marker != nullptr && Place(marker->GetMeasure(), marker->GetLogicalPos()) > Place(measure, pos);
}

// The first (or last) chunk of the measure that is music: neither a clef,
// a spanner piece nor a spanner marker.
CMeasureChunk* FirstMusicChunk(const CMeasure* measure, bool first) {
  // Null when the measure holds nothing but clefs and spanner parts, or nothing at all; the
  // callers then fall back to the edge of the bar.
  const CMeasureChunksStorageType& chunks = measure->GetChunks();
  auto music = [](const CMeasureChunk* c) { return c->GetType() != kClefType && !c->IsLongChunk() && !c->IsLongChunkEnd(); };
  if (first) {
    auto it = std::find_if(chunks.begin(), chunks.end(), music);
    return it != chunks.end() ? *it : nullptr;
  }
  auto it = std::find_if(chunks.rbegin(), chunks.rend(), music);
  return it != chunks.rend() ? *it : nullptr;
}

// After a vertical event moved, the markers of its spanners follow it.
void ReplaceSpannersOf(CMeasureChunk* chunk, CScoreOperator* op) {
  // Only vertical events carry spanners to realign, and the type test is what makes the cast
  // valid. An event that is in no measure is skipped.
  if (chunk->GetType() == kVert && chunk->GetMeasure() != nullptr)
    static_cast<CVerticalEventChunk*>(chunk)->SetupLongSymbolsPos(op);
}

}  // namespace

// Markers for which this is true are passed over when positions are rescaled, because
// SetupLongSymbolsPos places them again from their events. A pedal step marker is scaled like an
// ordinary chunk.
bool CMeasure::IsManagableEnd(const CMeasureChunk* chunk) {
  return chunk->IsLongChunkEnd() && chunk->GetType() != kLongPedalStep;
}

// Splits the bar at x, a distance from its left edge in drawn units: chunks at or beyond the split
// go to right, and each half is then stretched over a full bar. The right measure must already
// exist; without it nothing happens.
void CMeasure::DivideMeasure(int x, CMeasure* right, CScoreOperator* op) {
  if (right == nullptr) return;
  int d = ScreenToLogical(x);
  std::vector<CMeasureChunk*> chunks = Copy(m_Chunks);
  // The original positions are kept aside so that both loops sort and scale by where a chunk stood
  // before the split, whatever the moves do to it.
  std::vector<int> positions;
  for (CMeasureChunk* chunk : chunks) positions.push_back(chunk->GetLogicalPos());
  // Every chunk changes measure before any is repositioned, so spanners are realigned only once
  // the events of both halves are in their final bars.
  for (size_t i = 0; i < chunks.size(); ++i)
    if (positions[i] >= d) chunks[i]->ChangeMeasure(op, right);
  for (size_t i = 0; i < chunks.size(); ++i) {
    if (IsManagableEnd(chunks[i])) continue;
    int p = positions[i];
    // With the split at 8192, a chunk at 4096 goes to 4096 * 32768 / 8192 = 16384 on the left, and
    // one at 20480 goes to 12288 * 32768 / 24576 = 16384 on the right. A chunk exactly on the
    // split lands at 0 of the right bar. The tests on d avoid dividing by zero when the split
    // falls on an edge.
    int target = p < d ? (d > 0 ? p * kScale / d : 0)
                       : (kScale - d > 0 ? static_cast<int>(static_cast<long long>(p - d) * kScale / (kScale - d)) : 0);
    chunks[i]->MoveTo(op, target);
    ReplaceSpannersOf(chunks[i], op);
  }
  // Page -1 stands for no recognised area, and the favourite width must be positive because it is
  // the divisor below.
  if (m_RecogRect.GetPage() != -1 && GetSystem() != nullptr && GetSystem()->GetFavouriteWidth() > 0) {
    CRect rect = m_RecogRect.GetRect();
    // The page rectangle is cut in the same proportion as the bar: from 200 to 1000 with x = 50 of
    // a width of 200, the cut is at 200 + 800 * 50 / 200 = 400.
    int split = rect.left + static_cast<int>(static_cast<long long>(rect.right - rect.left) * x /
                                             GetSystem()->GetFavouriteWidth());
    // Both halves are built before either is stored, since storing the left one replaces the
    // rectangle they are cut from.
    CRecogRect left(m_RecogRect.GetPage(), CRect(rect.left, rect.top, split, rect.bottom));
    CRecogRect rest(m_RecogRect.GetPage(), CRect(split, rect.top, rect.right, rect.bottom));
    SetRecogRect(op, left);
    right->SetRecogRect(op, rest);
  }
}

// Squeezes the whole bar into the stretch from..to. For 16384..32768 the factor is 0.5, so a chunk
// at 8192 moves to 16384 + 4096 = 20480; fractions are cut off.
void CMeasure::ScaleChunksPositions(int from, int to, CScoreOperator* op) {
  double factor = static_cast<double>(to - from) / kScale;
  for (CMeasureChunk* chunk : Copy(m_Chunks)) {
    if (IsManagableEnd(chunk)) continue;
    chunk->MoveTo(op, from + static_cast<int>(chunk->GetLogicalPos() * factor));
    ReplaceSpannersOf(chunk, op);
  }
}

// Takes over all chunks of right, which is left empty but not removed. With keepPositions the
// chunks stay at the logical positions they have, so the caller must have made room for both sets.
void CMeasure::JoinMeasureWith(CMeasure* right, CScoreOperator* op, bool keepPositions) {
  if (right == nullptr) return;
  if (!keepPositions) {
    int wl = GetSystem() != nullptr ? GetSystem()->GetFavouriteWidth() : 1;
    int wr = right->GetSystem() != nullptr ? right->GetSystem()->GetFavouriteWidth() : 1;
    // Each bar gets a share in proportion to its system's favourite width: 300 and 100 put the
    // seam at 0.75 * 32768 = 24576. A measure without a system counts as width 1, and two zero
    // widths share the bar evenly.
    int split = wl + wr > 0 ? static_cast<int>(static_cast<double>(wl) / (wl + wr) * kScale) : kScale / 2;
    // Scaling has to come before the transfer below, while each measure still holds only its own
    // chunks; afterwards one factor would hit both sets.
    ScaleChunksPositions(0, split, op);
    right->ScaleChunksPositions(split, kScale, op);
  }
  // The joined bar stays a repeat of the previous one only if both halves were.
  bool repeat = m_bRepeatLastMeasure && right->IsRepeatLastMeasure();
  if (repeat != m_bRepeatLastMeasure) SetRepeatLastMeasure(op, repeat);
  for (CMeasureChunk* chunk : Copy(right->GetChunks())) chunk->ChangeMeasure(op, this);
  const CRecogRect& a = m_RecogRect;
  const CRecogRect& b = right->GetRecogRect();
  // Stays as constructed unless both rectangles lie on the same page, because a bounding box
  // across two pages has no meaning.
  CRecogRect joined;
  if (a.GetPage() != -1 && a.GetPage() == b.GetPage())
    joined = CRecogRect(a.GetPage(), CRect(std::min(a.GetRect().left, b.GetRect().left), std::min(a.GetRect().top, b.GetRect().top),
                                         std::max(a.GetRect().right, b.GetRect().right),
                                         std::max(a.GetRect().bottom, b.GetRect().bottom)));
  SetRecogRect(op, joined);
}

namespace {

// Whether the paste carries the measures' own attributes (key signature,
// missing first clef, distances): always without paste settings; with them
// for whole bars, or for inserted bars that take their signatures.
bool PastesMeasureAttributes(const ClipboardData* data) {
  if (data == nullptr) return true;
  return data->flags[ClipboardData::kWholeBars] ||
         (data->flags[ClipboardData::kInsert] && data->flags[ClipboardData::kSignatures]);
}

// Some measure from measure backwards on its staff has a key signature.
bool KeyInForceUpTo(const CMeasure* measure) {
  for (const CMeasure* m = measure; m != nullptr; m = m->GetPrevMeasure())
    if (m->GetKeySignature() != nullptr) return true;
  return false;
}

}  // namespace

// Pastes onto target, shifted right by offset logical units. Chunks come first, then the measure's
// own attributes if the settings carry them, then the voice order, which has to see the pasted
// chunks. The map collects which staff and measures the copy went to.
void CMeasure::PasteCopyOfSelf(CMeasure* target, CScoreOperator* op, CPasteAssociationsMap* map, ClipboardData* data,
                               int offset) {
  // Whole bars in the offset become steps along the staff: 40000 means the next bar at 7232, and
  // exactly 32768 means the next bar at 0. If the staff ends first, nothing is pasted.
  while (target != nullptr && offset > kScale - 1) {
    target = target->GetNextMeasure();
    offset -= kScale;
  }
  if (target == nullptr) return;
  // The first target recorded for a staff is kept; later measures of that staff do not replace it.
  if (map != nullptr && m_pStaff != nullptr && target->GetStaff() != nullptr && map->find(m_pStaff->GetID()) == nullptr)
    map->insert(m_pStaff->GetID(), target->GetStaff());
  if (target->IsShown() != m_bShown) target->Show(op, m_bShown);
  // A shifted copy straddles two bars, so the repeat mark is carried over only when the bars line
  // up.
  if (offset == 0 && target->IsRepeatLastMeasure() != m_bRepeatLastMeasure)
    target->SetRepeatLastMeasure(op, m_bRepeatLastMeasure);
  for (CMeasureChunk* chunk : Copy(m_Chunks)) chunk->PasteCopyOfSelf(target, op, map, data, offset);
  if (PastesMeasureAttributes(data)) {
    PasteKeySignatureOnto(target, op, map, data, offset);
    FetchFirstClefInto(target, op);
    target->SetFavouriteDistances(op, GetFavouriteMeasureParam(MEASURE_TOP_DISTANCE),
                                  GetFavouriteMeasureParam(MEASURE_BOTTOM_DISTANCE),
                                  GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE));
    target->SetFavouriteMeasureParam(op, MEASURE_VERTICAL_OFFSET, GetFavouriteMeasureParam(MEASURE_VERTICAL_OFFSET));
  }
  target->ReorderVoices(op, false, false);
  if (map != nullptr) {
    map->insertMeasure(static_cast<int>(GetID()), 0, target);
    // A shifted copy spills into the following bar. With an offset of 8192, source positions from
    // 32768 - 8192 = 24576 on belong there, so the source measure gets a second entry from that
    // position.
    if (offset >= 1 && target->GetNextMeasure() != nullptr)
      map->insertMeasure(static_cast<int>(GetID()), kScale - offset, target->GetNextMeasure());
  }
}

void CMeasure::PasteKeySignatureOnto(CMeasure* target, CScoreOperator* op, CPasteAssociationsMap* map,
                                     ClipboardData* data, int offset) {
  // A key signature is shared by the measures it governs, so it is pasted only from the measure
  // where it begins.
  if (m_pKeySignature != nullptr && m_pKeySignature->IsFirst(this)) {
    m_pKeySignature->PasteCopyOfSelf(target, op, map, data, offset);
    return;
  }
  // Without a key of its own the target must not lose the key that the
  // music after it starts with.
  if (KeyInForceUpTo(target)) return;
  // Only the nearest later key is copied; if no later measure has one, the target stays without.
  for (CMeasure* m = target->GetNextMeasure(); m != nullptr; m = m->GetNextMeasure()) {
    if (m->GetKeySignature() == nullptr) continue;
    m->GetKeySignature()->PasteCopyOfSelf(target, op, map, data, offset);
    return;
  }
}

// Acts only when target opens its staff and has no clef: the first clef found further on is in
// effect moved to position 0 of target.
void CMeasure::FetchFirstClefInto(CMeasure* target, CScoreOperator* op) {
  if (target->GetPrevMeasure() != nullptr || target->GetFirstChunk(kClefType) != nullptr) return;
  CClefChunk* found = nullptr;
  for (CMeasure* m = target->GetNextMeasure(); m != nullptr && found == nullptr; m = m->GetNextMeasure())
    found = static_cast<CClefChunk*>(m->GetFirstChunk(kClefType));
  if (found == nullptr) return;
  // The copied measure's grid numbers the new clef.
  CSystemManager* grid = GetSystem() != nullptr ? GetSystem()->GetSystemManager() : nullptr;
  CScoreIdGenerator* ids = grid != nullptr ? &grid->GetIDGen() : (op != nullptr ? op->GetIDGen() : nullptr);
  if (ids == nullptr) return;
  CClefChunk* clef = CClefChunk::InsertClef(op, target, 0, ids->GetNewID());
  if (clef == nullptr) return;
  clef->SetClefType(op, found->GetClefType());
  // The old clef goes last, since its type is still read for the new one.
  found->Remove(op, nullptr);
}

// Empties the measure, clears its repeat mark and its MIDI twin's events, and hides it if asked.
// The front chunk is fetched afresh each round, so chunks that left together with an earlier one
// are never touched.
void CMeasure::RemoveChunksAndHide(CScoreOperator* op, bool hide) {
  while (!m_Chunks.empty()) {
    CMeasureChunk* first = m_Chunks.front();
    first->Remove(op, nullptr);
    // A chunk that would not leave must not hold the walk forever.
    if (!m_Chunks.empty() && m_Chunks.front() == first) break;
  }
  if (m_bRepeatLastMeasure) SetRepeatLastMeasure(op, false);
  if (IMidiTwinMeasure* twin = GetMidiTwin()) twin->RemoveAllEventsForScore(op);
  if (hide) Show(op, false);
}

// The steps form one operation under a single undo name. Emptying comes first because it also
// clears the repeat mark that is set at the end.
void CMeasure::MakeRepeatLast(CScoreOperator* op) {
  if (op == nullptr) return;
  op->BeginOperation(kUndoRepeatLast);
  RemoveChunksAndHide(op, false);
  Show(op, true);
  SetRepeatLastMeasure(op, true);
  op->FinishOperation();
}

// Type 0 matches any kind. Both bounds are inclusive and clamped to the bar, so a chunk standing
// at -1 is kept even when from is lower. Without withSpanners, spanner markers and dyna chunks
// stay.
void CMeasure::RemoveAllFromRange(CScoreOperator* op, unsigned long type, int from, int to, bool withSpanners,
                                  bool atZeroOnly) {
  int low = std::max(from, 0);
  int high = std::min(to, kScale);
  for (CMeasureChunk* chunk : Copy(m_Chunks)) {
    // An earlier removal may have taken this chunk with it.
    if (!ContainsChunk(chunk)) continue;
    if (type != 0 && chunk->GetType() != type) continue;
    int p = chunk->GetLogicalPos();
    if (p < low || p > high || (atZeroOnly && p != 0)) continue;
    if (!withSpanners && (chunk->IsLongChunkEnd() || chunk->IsDynaChunk())) continue;
    chunk->Remove(op, nullptr);
  }
}

// Takes no operator and calls RemoveChunk on the measure itself instead of each chunk's own
// Remove. Type 0 matches any kind.
void CMeasure::RemoveAllDirect(unsigned long type) {
  for (CMeasureChunk* chunk : Copy(m_Chunks))
    if ((type == 0 || chunk->GetType() == type) && ContainsChunk(chunk)) RemoveChunk(chunk, true, nullptr);
}

void CMeasure::RemoveDurationChunks(CScoreOperator* op) {
  for (CMeasureChunk* chunk : Copy(m_Chunks))
    // A removal can take other chunks with it (a beam's pieces are rebuilt):
    // only chunks still in the measure are looked at.
    if (ContainsChunk(chunk) && chunk->GetType() == kVert) chunk->Remove(op, nullptr);
}

// Before the bar goes, whatever the next one depends on is handed over: a key signature that
// begins here and a clef change made inside the bar. Then the content is removed, and the measure
// itself last; no member may be used after that step.
void CMeasure::Remove(CScoreOperator* op) {
  bool records = CScoreAtomOperation::Records(op);
  CMeasure* next = GetNextMeasure();
  if (m_pKeySignature != nullptr && m_pKeySignature->IsFirst(this)) {
    // The key's values are copied out before it is removed, so that an equal one can be inserted
    // in the next measure. This is done only while recording, and not if a key of its own begins
    // there.
    int count = m_pKeySignature->GetCount();
    unsigned char kind = m_pKeySignature->GetKind();
    bool shown = m_pKeySignature->GetShowChange();
    m_pKeySignature->Remove(op, nullptr);
    bool nextHasOwn = next != nullptr && next->GetKeySignature() != nullptr && next->GetKeySignature()->IsFirst(next);
    if (next != nullptr && records && !nextHasOwn && op->GetIDGen() != nullptr) {
      CKeySignatureChunk* key = CKeySignatureChunk::InsertKeySignature(op, op->GetIDGen()->GetNewID(), next);
      if (key != nullptr) key->Set(op, count, kind, shown);
    }
  }
  // An ending clef that differs from the beginning one was set within this bar and would vanish
  // with it. If the next bar starts under that same clef, it gets one of the same type at position
  // 0.
  CClefChunk* ending = m_pEndingClef;
  if (ending != nullptr && m_pBeginingClef != ending && next != nullptr && next->GetBeginingClef() == ending &&
      op != nullptr && op->GetIDGen() != nullptr) {
    CClefChunk* clef = CClefChunk::InsertClef(op, next, 0, op->GetIDGen()->GetNewID());
    if (clef != nullptr) clef->SetClefType(op, ending->GetClefType());
  }
  // Writes back the value the measure already has: the point is to pass it through the recording
  // operator before the deletion. The distances and parameters below are treated the same way.
  if (records) SetRecogRect(op, m_RecogRect);
  RemoveChunksAndHide(op, true);
  if (records) {
    SetFavouriteDistances(op, GetFavouriteMeasureParam(MEASURE_TOP_DISTANCE),
                          GetFavouriteMeasureParam(MEASURE_BOTTOM_DISTANCE),
                          GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE));
    for (measure_param p : {MEASURE_VERTICAL_OFFSET, MEASURE_FIRST_LINE_FIELD, MEASURE_NUM_LINES})
      SetFavouriteMeasureParam(op, p, GetFavouriteMeasureParam(p));
    CScoreAtomOperation::ExecuteThrough(op, new COpMeasureDel(this));
  } else {
    COpMeasureDel::DoIt(this);
  }
}

// Each table entry is cleared only if it still points to this measure, so another measure already
// put in its place is left alone. The object is destroyed on return.
void CMeasure::RemoveMeasure(CRemovedObjectList* removed) {
  if (m_pSystem != nullptr && m_pStaff != nullptr) {
    if (m_pSystem->GetMeasureRef(m_pStaff->GetIndex()) == this) m_pSystem->SetMeasure(m_pStaff->GetIndex(), nullptr);
    if (m_pStaff->GetMeasure(m_pSystem->GetIndex()) == this) m_pStaff->SetMeasure(m_pSystem->GetIndex(), nullptr);
  }
  RemoveSelf(removed);
}

// Cuts the ties to system, clefs, key signature and MIDI twin, then deletes the object, so the
// caller must not use it afterwards.
void CMeasure::RemoveSelf(CRemovedObjectList* removed) {
  if (m_pSystem != nullptr) {
    int slot = m_pSystem->FindMeasure(this);
    if (slot >= 0) m_pSystem->RemoveMeasureAtPos(slot);
  }
  // The clefs in force list the measures that refer to them: they must
  // forget this one before it is destroyed.
  SetBeginingClefDirect(nullptr);
  SetEndingClefDirect(nullptr);
  if (m_pKeySignature != nullptr) {
    CKeySignatureChunk* key = m_pKeySignature;
    // Cleared before the key is told, so that during the call this measure already counts as
    // having none.
    m_pKeySignature = nullptr;
    key->DeassociateFromMeasure(this, true, removed);
  }
  // The MIDI twin goes with its score measure (a twin that mirrors another
  // measure is left alone).
  if (IMidiTwinMeasure* twin = GetMidiTwin();
      twin != nullptr && GetCorrespondingMidiObject()->GetCorrespondingScoreObject() == this) {
    // The link is cut first, so the twin is dropped when this measure no longer refers to it; the
    // local pointer keeps it reachable.
    DetachCorrespondingMidiObject();
    twin->DropForScore();
  }
  if (removed != nullptr) removed->Add(GetID(), GetType());
  delete this;
}

// Removes only tempo marks that are not displayed, and reports whether there were any.
bool CMeasure::ClearTempo(CScoreOperator* op) {
  bool removed = false;
  for (CMeasureChunk* chunk : Copy(m_Chunks)) {
    if (chunk->GetType() != kTempoMark || !ContainsChunk(chunk)) continue;
    if (static_cast<CTempoMarkChunk*>(chunk)->IsDisplayed()) continue;
    chunk->Remove(op, nullptr);
    removed = true;
  }
  return removed;
}

void CMeasure::RemoveChunksExcept(CScoreOperator* op, std::list<unsigned long>& keepTypes) {
  for (CMeasureChunk* chunk : Copy(m_Chunks)) {
    if (!ContainsChunk(chunk)) continue;
    if (std::find(keepTypes.begin(), keepTypes.end(), chunk->GetType()) != keepTypes.end()) continue;
    chunk->Remove(op, nullptr);
  }
  // The repeat mark goes even if every chunk was of a kept type.
  if (m_bRepeatLastMeasure) SetRepeatLastMeasure(op, false);
}

void CMeasure::MoveTextAndTempo(CScoreOperator* op, CMeasure* dst) {
  if (dst == nullptr || dst == this) return;
  for (CMeasureChunk* chunk : Copy(m_Chunks))
    if (chunk->GetType() == kText || chunk->GetType() == kTempoMark || chunk->GetType() == kTempoWord)
      chunk->ChangeMeasure(op, dst);
}

void CMeasure::LeftTrimLongSymbols(CScoreOperator* op, CScoreObjectList* removed) {
  TrimFromOneSide(op, removed, true);
}

void CMeasure::RightTrimLongSymbols(CScoreOperator* op, CScoreObjectList* removed) {
  TrimFromOneSide(op, removed, false);
}

// Walks inward from one edge and stops at the first vertical event, so only markers lying outside
// the music on that side are trimmed. In a bar without events the walk covers all chunks.
void CMeasure::TrimFromOneSide(CScoreOperator* op, CScoreObjectList* removed, bool fromStart) {
  if (m_Chunks.empty()) return;
  std::vector<CMeasureChunk*> chunks = Copy(m_Chunks);
  if (!fromStart) std::reverse(chunks.begin(), chunks.end());
  for (CMeasureChunk* chunk : chunks) {
    // A chunk deleted by an earlier trim of this walk is only compared.
    if (Listed(removed, chunk) || !ContainsChunk(chunk)) continue;
    if (chunk->GetType() == kVert) break;
    if (chunk->IsLongChunkEnd()) TrimLongChunkEnd(op, static_cast<CLongChunkEnd*>(chunk), removed);
  }
}

// Pulls a marker up against the music or, when its spanner covers none, deletes the whole spanner.
// The partner is looked up at the start, while the spanner data still links both markers.
void CMeasure::TrimLongChunkEnd(CScoreOperator* op, CLongChunkEnd* end, CScoreObjectList* removed) {
  CLongChunkData* data = end != nullptr ? end->GetLongChunkData() : nullptr;
  if (data == nullptr) return;
  const bool start = data->GetStartEnd() == end;
  CLongChunkEnd* other = start ? data->GetEndEnd() : data->GetStartEnd();
  CMeasure* otherMeasure = other != nullptr ? other->GetMeasure() : nullptr;
  if (start) {
    CMeasureChunk* first = GetFirstChunk(kVert);
    // With the first event at 4096, a start marker moves to 4095 provided its end lies at 4096 or
    // later. An end lying earlier means the spanner sits wholly before the music, and it falls
    // through to the deletion.
    if (first != nullptr && !Before(other, this, first->GetLogicalPos())) {
      end->MoveTo(op, first->GetLogicalPos() - 1);
      return;
    }
    CMeasure* next = GetNextMeasure();
    // This bar has no events but the spanner reaches into another one, so its start moves on to
    // just before the next bar's first music, or to 0 if there is none.
    if (first == nullptr && other != nullptr && otherMeasure != this && next != nullptr) {
      CMeasureChunk* music = FirstMusicChunk(next, true);
      end->MoveTo(op, next, music != nullptr ? music->GetLogicalPos() - 1 : 0);
      return;
    }
  } else {
    CMeasureChunk* last = GetLastChunk(kVert);
    // The mirror case: with the last event at 20000 the end marker moves to 20001, provided the
    // start lies no later than 20000.
    if (last != nullptr && !After(other, this, last->GetLogicalPos())) {
      end->MoveTo(op, last->GetLogicalPos() + 1);
      return;
    }
    CMeasure* previous = GetPrevMeasure();
    if (last == nullptr && other != nullptr && otherMeasure != this && previous != nullptr) {
      CMeasureChunk* music = FirstMusicChunk(previous, false);
      end->MoveTo(op, previous, music != nullptr ? music->GetLogicalPos() + 1 : kScale);
      return;
    }
  }
  // The spanner covers no music: it goes as a whole.
  if (removed != nullptr) {
    // Listed before anything is deleted, so that TrimFromOneSide can recognise these pointers
    // later in its walk and skip them.
    data->AddAllTemporaryChunks(removed);
    removed->push_back(data);
    removed->push_back(end);
    if (other != nullptr) removed->push_back(other);
  }
  const bool records = CScoreAtomOperation::Records(op);
  // Both markers are deleted before the spanner data they belong to; a missing partner is passed
  // over.
  for (CLongChunkEnd* marker : {end, other}) {
    if (marker == nullptr) continue;
    if (records)
      CScoreAtomOperation::ExecuteThrough(op, new COpLongChunkEndDel(marker));
    else
      COpLongChunkEndDel::DoIt(marker);
  }
  if (records)
    CScoreAtomOperation::ExecuteThrough(op, new COpLongChunkDel(data));
  else
    COpLongChunkDel::DoIt(data);
}
