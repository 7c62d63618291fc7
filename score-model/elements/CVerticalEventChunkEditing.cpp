// CVerticalEventChunk in the editor: creation and removal, where it may be
// moved and how the spanner markers of its voices follow it, joining,
// splitting, merging and reordering its voices, paste, the editor's command
// test, its hit-test rectangles and edit points, and its drawing with the
// lyric syllables.
#include <algorithm>
#include <vector>

#include "score-drawing/CScoreDC.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "score-model/atoms/AtomSteps.h"
#include "score-model/atoms/CEditAction.h"
#include "score-model/atoms/COpDurationChunkVoice.h"
#include "score-model/atoms/COpLongChunkVoice.h"
#include "score-model/atoms/COpMeasureChunkIns.h"
#include "score-model/atoms/COpVeReorderVoices.h"
#include "score-model/elements/CArpeggioChunk.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CSlurChunkData.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CStemLongChunkData.h"
#include "score-model/elements/CTabulatureStemChunk.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/elements/CTupletChunkData.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/elements/ILaidOutStaff.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPasteAssociationsMap.h"
#include "score-model/structure/CVoiceTracer.h"

namespace {

// The event's vertical band and its edit points (packed positions).
const int kBandTop = 0x01000000;
const int kBandBottom = 0x20FFFF00;
const int kPointAbove = 0x801200;
const int kPointBelow = 0x7FF600;
const int kLyricTop = 0x087FF000;
const int kLyricBottom = 0x087FF500;
const ESMoveType kMoveHorizontal = ESMoveType(2);
const ESMoveType kMoveFree = ESMoveType(1);
// Draw flags: highlighted, and the flag the voices take for it.
const unsigned long kHighlighted = 2;
const unsigned long kVoiceHighlighted = 4;
// The measure's end and the draw-priority step of a voice put in front.
const int kMeasureEnd = 32768;
const int kPriorityStep = 4;

using score_atom_steps::Records;

using score_atom_steps::Execute;

// Compares beam objects by identity. A null or unbeamed chunk shares nothing, so callers may pass
// an empty voice slot without testing it first.
bool ShareBeam(const CDurationChunk* chunk, const CVerticalEventChunk* other) {
  if (chunk == nullptr || chunk->GetBeam() == nullptr) return false;
  for (int v = 0; v < VE_VOICE_COUNT; ++v)
    if (other->GetStem(v) != nullptr && other->GetStem(v)->GetBeam() == chunk->GetBeam()) return true;
  return false;
}

}  // namespace

// Creation and removal.

CVerticalEventChunk* CVerticalEventChunk::Create(CScoreOperator* op, CMeasure* measure, int pos) {
  if (measure == nullptr || op == nullptr) return nullptr;
  // The id is drawn before the event exists because both ways of inserting below take it, and it
  // is the handle by which the new event is found again afterwards.
  const unsigned int id = op->GetNewID();
  if (Records(op))
    Execute(op, new COpMeasureChunkIns(measure, kType, pos, id, 0));
  else
    COpMeasureChunkIns::DoIt(kType, id, measure, pos, 0);
  // Gives null when the measure holds no vertical event under this id, so callers have to check
  // the result before using it.
  return dynamic_cast<CVerticalEventChunk*>(measure->FindChunkByID(id));
}

// Takes the event apart from the inside out: voices, then grace state and lyrics, then the
// arpeggio, and the event itself last, all within one edit action.
bool CVerticalEventChunk::Remove(CScoreOperator* op, CStaffRect* rect) {
  CEditAction action(op, IDS_UNDO_DELETE_CHORD);
  for (int v = 0; v < VE_VOICE_COUNT; ++v)
    if (CDurationChunk* chunk = m_Voices[v]) chunk->Remove(op, nullptr);
  // Runs only while op records. Each lyric line is set to the syllable it already holds, so these
  // calls serve the recorded steps and not the event, which is about to go.
  if (Records(op)) {
    SetGrace(op, false);
    for (int verse = 0; verse < GetNumLyricLines(); ++verse) SetLyricLine(op, verse, GetLyric(verse));
  }
  if (m_pArpeggio != nullptr) m_pArpeggio->Remove(op, nullptr);
  return CVeBaseChunk::Remove(op, rect);
}

void CVerticalEventChunk::DeleteSelected(CScoreOperator* op) {
  CEditAction action(op, IDS_UNDO_DELETE_CHORD);
  for (int v = 0; v < VE_VOICE_COUNT; ++v)
    if (m_Voices[v] != nullptr && m_Voices[v]->IsSelected()) m_Voices[v]->Remove(op, nullptr);
  if (m_pArpeggio != nullptr && m_pArpeggio->IsSelected()) m_pArpeggio->Remove(op, nullptr);
  // An event left without voices does not stay in the measure. This has to follow the removals
  // above, and nothing may touch the event after it.
  if (!HasStems()) Remove(op, nullptr);
}

void CVerticalEventChunk::DeleteSelectedArticulations(CScoreOperator* op) {
  CEditAction action(op, IDS_UNDO_DELETE_ARTICULATION);
  for (CDurationChunk* chunk : m_Voices) {
    // The type test is what makes the static_cast below valid. It also leaves rests and tablature
    // chords untouched, even when they are selected.
    if (chunk == nullptr || !chunk->IsSelected() || chunk->GetType() != CStemChunk::kType) continue;
    auto* stem = static_cast<CStemChunk*>(chunk);
    stem->SetArticulation(op, CStemArticulation());
    // The slurs are counted before the first one goes. The removal loop then takes index 0 that
    // many times, because the list closes up behind a removed slur, and the fixed count makes it
    // end even if one stays.
    int slurs = 0;
    while (stem->GetSlur(slurs) != nullptr) ++slurs;
    for (int i = 0; i < slurs; ++i)
      if (CLongChunkData* slur = stem->GetSlur(0)) slur->Remove(op, nullptr);
  }
}

// Placement.

bool CVerticalEventChunk::CanBeMovedTo_NoArpaggioCheck(int pos, int* alternative) {
  // Checks a new position against the neighbouring events and clefs. The result tells whether pos
  // itself is allowed; alternative, if given, receives pos or the nearest position found
  // acceptable on the way there.
  const CMeasure* measure = GetMeasure();
  const int present = GetLogicalPos();
  const int width = measure != nullptr ? measure->GetNoteheadWidthInLogicalUnits_Current() : 1;
  // The distance kept from a neighbour is one and a quarter notehead widths, so a width of 400
  // gives 500. The lower bound of 1 keeps positions distinct when the width is tiny.
  const int gap = std::max(1, width + width / 4);
  bool ok = true;
  int p = pos;
  if (pos < 1) {
    p = 1;
    ok = false;
  }
  if (alternative != nullptr) *alternative = p;
  // Grace events, and events outside a measure, are bound by the lower limit of 1 alone;
  // neighbours do not restrict them.
  if (measure == nullptr || IsGrace()) return ok;
  const CVerticalEventChunk* next = GetNextVE(true, false);
  const CVerticalEventChunk* prev = GetPrevVE(true, false);
  const CMeasureChunk* nextClef = measure->GetNextChunk(this, CClefChunk::kType);
  const CMeasureChunk* prevClef = measure->GetPrevChunk(this, CClefChunk::kType);
  if (std::max(pos, 1) > present) {
    // With the event at 1000, a gap of 100 and the next event at 1500, a wish for 1450 is refused
    // and 1400 suggested. If the next event already stands at 1050, the maximum keeps the
    // suggestion at 1000 instead of pushing the event back to 950.
    if (next != nullptr && std::max(pos, 1) > next->GetLogicalPos() - gap) {
      p = std::max(next->GetLogicalPos() - gap, present);
      ok = false;
    }
    // A clef at position 0 is no obstacle. The test uses p, already limited by the next event, so
    // the tighter of the two limits wins.
    if (nextClef != nullptr && nextClef->GetLogicalPos() != 0 && p > nextClef->GetLogicalPos() - gap) {
      p = std::max(nextClef->GetLogicalPos() - gap, present);
      ok = false;
    }
    if (alternative != nullptr) *alternative = p;
  }
  // A move to the right ends here, since its limits never bring p below the present position. What
  // follows concerns moves to the left.
  if (p >= present) return ok;
  if (prev != nullptr && p < prev->GetLogicalPos() + gap) {
    p = std::min(present, prev->GetLogicalPos() + gap);
    ok = false;
    if (alternative != nullptr) *alternative = p;
  }
  // Mirror of the clef test above. Since p may already have been raised by the previous event, the
  // clef replaces the suggestion only if it demands a position still further right.
  if (prevClef != nullptr && prevClef->GetLogicalPos() != 0 && p < prevClef->GetLogicalPos() + gap) {
    if (alternative != nullptr) *alternative = std::min(present, prevClef->GetLogicalPos() + gap);
    return false;
  }
  return ok;
}

bool CVerticalEventChunk::CanBeMovedTo(int pos, int* alternative) {
  auto* arpeggio = dynamic_cast<CArpeggioChunk*>(m_pArpeggio);
  if (arpeggio == nullptr) return CanBeMovedTo_NoArpaggioCheck(pos, alternative);
  // With an arpeggio, both the event's own limits and the arpeggio have to agree. The plain check
  // writes into a local, so a suggestion the arpeggio refuses does not reach the caller.
  int suggested = pos;
  const bool ok = CanBeMovedTo_NoArpaggioCheck(pos, &suggested);
  // On success alternative is not written here, whereas the plain check without an arpeggio fills
  // it in. Callers should read it only after a refusal.
  if (ok && arpeggio->CanBeMovedTo(pos, true, true)) return true;
  if (!ok && arpeggio->CanBeMovedTo(suggested, true, true)) {
    if (alternative != nullptr) *alternative = suggested;
    return false;
  }
  // Neither pos nor the suggestion suits both, so the present position is offered, which means no
  // move.
  if (alternative != nullptr) *alternative = GetLogicalPos();
  return false;
}

void CVerticalEventChunk::MoveTo(CScoreOperator* op, int pos) {
  // Spanners starting here get their marker one unit before the event and those ending here one
  // unit after it, so the event lies inside both. For position 500 the markers go to 499 and 501.
  MoveAllLongSymbolBegsTo(op, pos - 1, false, false);
  MoveAllLongSymbolEndsTo(op, pos + 1, false, false);
  if (auto* arpeggio = dynamic_cast<CArpeggioChunk*>(m_pArpeggio))
    arpeggio->MoveTo(op, pos, true, true);
  else
    MoveTo_NoArpeggioMove(op, pos);
}

void CVerticalEventChunk::MoveTo_NoArpeggioMove(CScoreOperator* op, int pos) {
  // The visiting events follow the event's position (SetLogicalPos).
  CVeBaseChunk::MoveTo(op, pos);
}

// Puts the markers back beside the event without moving it, using the same offsets of one unit as
// MoveTo.
void CVerticalEventChunk::SetupLongSymbolsPos(CScoreOperator* op) {
  MoveAllLongSymbolBegsTo(op, GetLogicalPos() - 1, false, false);
  MoveAllLongSymbolEndsTo(op, GetLogicalPos() + 1, false, false);
}

void CVerticalEventChunk::MoveAllLongSymbolBegsTo(CScoreOperator* op, int pos, bool anyMeasure, bool force) {
  MoveLongSymbolMarkers(op, pos, anyMeasure, force, true);
}

void CVerticalEventChunk::MoveAllLongSymbolEndsTo(CScoreOperator* op, int pos, bool anyMeasure, bool force) {
  MoveLongSymbolMarkers(op, pos, anyMeasure, force, false);
}

void CVerticalEventChunk::MoveLongSymbolMarkers(CScoreOperator* op, int pos, bool anyMeasure, bool force,
                                                bool starts) {
  // Each voice moves the markers of its own spanners; the tempo lines belong to the event and are
  // handled below.
  for (CDurationChunk* chunk : m_Voices) {
    if (chunk == nullptr) continue;
    if (starts)
      chunk->MoveAllLongSymbolBegsTo(op, pos, anyMeasure, force);
    else
      chunk->MoveAllLongSymbolEndsTo(op, pos, anyMeasure, force);
  }
  CMeasure* measure = GetMeasure();
  // Works on a copy, so the loop stays valid if moving a marker alters the event's list.
  const std::vector<CLongChunkData*> tempos(m_TempoSymbols.begin(), m_TempoSymbols.end());
  for (CLongChunkData* tempo : tempos) {
    auto* line = dynamic_cast<CStemLongChunkData*>(tempo);
    // A tempo line is moved only from the event where it starts, or ends when starts is false. A
    // failed cast counts as not here, so line is not null after this test.
    const bool here = line != nullptr ? (starts ? line->IsFirst(this) : line->IsLast(this)) : false;
    if (!here) continue;
    CLongChunkEnd* marker = starts ? tempo->GetStartEnd() : tempo->GetEndEnd();
    if (marker == nullptr) continue;
    // Unless anyMeasure is set, a marker standing in another measure stays there. With it set, the
    // MoveTo below brings the marker into this event's measure.
    if (!anyMeasure && marker->GetMeasure() != measure) continue;
    if (marker->GetMeasure() == measure) {
      // A start marker at or left of pos, or an end marker at or right of it, already encloses the
      // event. It is kept if force is set or the line has fewer than two stems; otherwise it is
      // drawn in to pos. A start at 450 with pos 499 thus moves to 499 for a line over two stems
      // without force.
      const bool beyond = starts ? marker->GetLogicalPos() <= pos : marker->GetLogicalPos() >= pos;
      if (beyond && (force || line->GetStems().size() < 2)) continue;
    }
    marker->MoveTo(op, measure, pos);
  }
}

// Voice editing.

void CVerticalEventChunk::MoveSelectedTo(CScoreOperator* op, CVerticalEventChunk* target) {
  if (target == nullptr || target == this) return;
  CEditAction action(op, 0);
  for (int v = 0; v < VE_VOICE_COUNT; ++v) {
    CDurationChunk* chunk = m_Voices[v];
    if (chunk == nullptr || !chunk->IsSelected()) continue;
    // Checked anew for each voice, since every voice that moves fills a slot of the target. Once
    // it is full, the remaining voices stay here and keep their selection.
    if (target->GetVoicesCount(false) >= VE_VOICE_COUNT) break;
    chunk->Unselect();
    // The organizer places voices in ascending draw priority and the first one keeps offset 0, so
    // a raised priority makes the arriving voice give way to those with lower values.
    chunk->SetDrawPriority(op, chunk->GetDrawPriority() + kPriorityStep);
    // A voice whose beam already holds a stem of the target stays behind, as the beam would
    // otherwise have two stems at one event.
    if (!ShareBeam(chunk, target)) chunk->ChangeVe(op, target);
  }
}

void CVerticalEventChunk::UnconnectSelected(CScoreOperator* op) {
  const CVerticalEventChunk* prevEvent = GetPrevVE(true, false);
  const CVerticalEventChunk* nextEvent = GetNextVE(true, false);
  const int L = prevEvent != nullptr ? prevEvent->GetLogicalPos() : 0;
  const int R = nextEvent != nullptr ? nextEvent->GetLogicalPos() : kMeasureEnd;
  const int p = GetLogicalPos();
  // The new events are spread between a third of the way to the previous event and a third of the
  // way to the next. With neighbours at 600 and 1500 and this event at 900, left is 800 and right
  // is 1100.
  const int left = (L + 2 * p) / 3, right = (R + 2 * p) / 3;
  int order[VE_VOICE_COUNT];
  const int n = GetVoiceDrawingOrder(order);
  // The chunks are taken down in drawing order before anything moves, because ChangeVe alters the
  // voice slots while the loop below still needs the original order.
  std::vector<CDurationChunk*> chunks;
  for (int k = 0; k < n; ++k) chunks.push_back(m_Voices[order[k]]);
  CEditAction action(op, 0);
  for (int k = 0; k < n; ++k) {
    CDurationChunk* chunk = chunks[static_cast<size_t>(k)];
    if (chunk == nullptr || !chunk->IsSelected()) continue;
    // The place depends on the voice's rank k among all n voices, selected or not. With left 800,
    // right 1100 and two voices, they get 800 and 950; right itself is not reached, as k stays
    // below n.
    CVerticalEventChunk* created = Create(op, GetMeasure(), (right - left) * k / n + left);
    if (created == nullptr) continue;
    chunk->ChangeVe(op, created);
    // The positions stay as they are. MoveTo is called for its effect on the spanner markers,
    // which have to be set again on both events once the voice has changed sides.
    MoveTo(op, GetLogicalPos());
    created->MoveTo(op, created->GetLogicalPos());
    MoveTo(op, GetLogicalPos());
  }
}

bool CVerticalEventChunk::CanBeJoinedWith(const CVerticalEventChunk* other) const {
  if (other == nullptr) return false;
  // Joining must not need more slots than an event has: two voices and three voices make five,
  // which is refused.
  if (GetVoicesCount(false) + other->GetVoicesCount(false) > VE_VOICE_COUNT) return false;
  for (CDurationChunk* chunk : m_Voices)
    if (ShareBeam(chunk, other)) return false;
  return true;
}

// Voices that find no room, or whose beam is already present in the target, remain here. Callers
// therefore have to check what is left before they discard this event.
void CVerticalEventChunk::MoveAllTo(CScoreOperator* op, CVerticalEventChunk* target) {
  if (target == nullptr || target == this) return;
  CEditAction action(op, 0);
  for (int v = 0; v < VE_VOICE_COUNT; ++v) {
    CDurationChunk* chunk = m_Voices[v];
    if (chunk == nullptr) continue;
    if (target->GetVoicesCount(false) >= VE_VOICE_COUNT) break;
    const bool conflict = ShareBeam(chunk, target);
    // Equal draw priorities are separated before the voice arrives. Later slots are compared with
    // the value as raised so far: a voice with 0 meeting target voices with 0 and 4 goes to 4 and
    // then to 8.
    for (int t = 0; t < VE_VOICE_COUNT; ++t) {
      CDurationChunk* other = target->GetStem(t);
      if (other == nullptr || other->GetDrawPriority() != chunk->GetDrawPriority()) continue;
      // When a stem going down meets one going up, the target's voice is raised so that the
      // arriving one is laid out first. In the other cases the arriving voice gives way.
      if (!other->IsInverted() && chunk->IsInverted())
        other->SetDrawPriority(op, other->GetDrawPriority() + kPriorityStep);
      else
        chunk->SetDrawPriority(op, chunk->GetDrawPriority() + kPriorityStep);
    }
    if (conflict) continue;
    // A tablature chord merges into the tablature chord of the same slot;
    // every other chunk moves.
    auto* tab = dynamic_cast<CTabulatureStemChunk*>(chunk);
    // The partner is looked up in the slot of the same number v. If either side is not a tablature
    // chord, the voice moves as a whole.
    auto* into = dynamic_cast<CTabulatureStemChunk*>(target->GetStem(v));
    if (tab == nullptr || into == nullptr) {
      chunk->ChangeVe(op, target);
      continue;
    }
    into->MergeWith(op, tab);
    // A chord whose every note went over is left without meaning: it goes.
    if (tab->GetFirstNote() == nullptr) tab->Remove(op, nullptr);
  }
}

void CVerticalEventChunk::AutoJoinVoices(CScoreOperator* op, int* used) {
  CEditAction action(op, 0);
  for (int a = 0; a < VE_VOICE_COUNT; ++a)
    for (int b = a + 1; b < VE_VOICE_COUNT; ++b) {
      // The slots are read afresh for each pair, since an earlier pair may have removed one of the
      // voices. Chunks that are not note stems fail the cast and are passed over.
      auto* first = dynamic_cast<CStemChunk*>(m_Voices[a]);
      auto* second = dynamic_cast<CStemChunk*>(m_Voices[b]);
      if (first == nullptr || second == nullptr) continue;
      // Only voices of equal length can become one chord. The lower slot survives and takes over
      // copies of the other's notes before that voice is removed.
      if (first->GetLogTimeDur(true) != second->GetLogTimeDur(true)) continue;
      first->CloneNotesFrom(op, second);
      second->Remove(op, nullptr);
    }
  // Slots are only ever set to 1 here and not cleared, so a caller can pass the same array over
  // several events and must initialise it itself.
  if (used != nullptr)
    for (int v = 0; v < VE_VOICE_COUNT; ++v)
      if (m_Voices[v] != nullptr) used[v] = 1;
}

void CVerticalEventChunk::SwapStems(CScoreOperator* op) {
  CDurationChunk* a = nullptr;
  CDurationChunk* b = nullptr;
  // Takes the first two selected voices in slot order; further selected ones are ignored, and with
  // fewer than two nothing happens.
  for (CDurationChunk* chunk : m_Voices) {
    if (chunk == nullptr || !chunk->IsSelected()) continue;
    if (a == nullptr)
      a = chunk;
    else if (b == nullptr)
      b = chunk;
  }
  if (a == nullptr || b == nullptr) return;
  CEditAction action(op, 0);
  const int pa = a->GetDrawPriority(), pb = b->GetDrawPriority();
  // Swapping equal priorities would change nothing, so the voice standing further left is raised
  // instead. It is then laid out after the other one and has to make room.
  if (pa == pb) {
    if (a->GetShift() <= b->GetShift())
      a->SetDrawPriority(op, pa + kPriorityStep);
    else
      b->SetDrawPriority(op, pb + kPriorityStep);
  } else {
    a->SetDrawPriority(op, pb);
    b->SetDrawPriority(op, pa);
  }
  // New priorities have no effect on the offsets until the voices are laid out again.
  ManageStemPositions();
}

bool CVerticalEventChunk::ReorderVoices(CScoreOperator* op, bool fixSpanners) {
  int order[VE_VOICE_COUNT] = {0, 1, 2, 3};
  CVoiceTracer tracer;
  if (!tracer.ReorderVoices(this, order)) return false;
  CEditAction action(op, 0);
  // A false result here does not end the work: the beams below are made uniform even if the voices
  // kept their order.
  bool changed = ApplyVoiceOrder(op, order, fixSpanners);
  for (CDurationChunk* chunk : m_Voices) {
    if (chunk == nullptr || chunk->GetType() != CStemChunk::kType || chunk->GetBeam() == nullptr) continue;
    const auto& beamed = chunk->GetBeam()->GetStems();
    // Nothing to do when the whole beam is already in this chunk's voice. Otherwise its stems
    // follow, including those that belong to other events.
    if (std::all_of(beamed.begin(), beamed.end(), [&](const CDurationChunk* s) { return s->GetVoice() == chunk->GetVoice(); }))
      continue;
    // A copy, so that the voice changes below cannot disturb the iteration over the beam's own
    // list.
    const std::vector<CDurationChunk*> stems(beamed.begin(), beamed.end());
    for (CDurationChunk* stem : stems)
      if (stem->GetVoice() != chunk->GetVoice()) {
        Execute(op, new COpDurationChunkVoice(stem, chunk->GetVoice()));
        changed = true;
      }
  }
  return changed;
}

bool CVerticalEventChunk::ApplyVoiceOrder(CScoreOperator* op, const int* order, bool fixSpanners) {
  // The order must name each voice exactly once. For {1, 1, 2, 3} the second 1 is found already
  // used, and the event is left unchanged.
  bool used[VE_VOICE_COUNT] = {false, false, false, false};
  for (int i = 0; i < VE_VOICE_COUNT; ++i) {
    if (order[i] < 0 || order[i] >= VE_VOICE_COUNT || used[order[i]]) return false;
    used[order[i]] = true;
  }
  // The identity order returns false as well, so false means that nothing changed and does not by
  // itself signal bad input.
  if (order[0] == 0 && order[1] == 1 && order[2] == 2 && order[3] == 3) return false;
  CEditAction action(op, 0);
  if (Records(op))
    Execute(op, new COpVeReorderVoices(this, order));
  else
    COpVeReorderVoices::DoIt(this, order);
  // Has to come after the reordering, since it hands out the voices the chunks have now.
  if (fixSpanners) FixSpannerVoices(op);
  return true;
}

void CVerticalEventChunk::FixSpannerVoices(CScoreOperator* op) {
  // A spanner takes the voice of the chunk it starts on, so those merely passing or ending here
  // are left alone. A voice of -1 is kept, and an equal voice produces no operation.
  auto give = [&](CLongChunkData* spanner, int voice) {
    if (spanner != nullptr && spanner->GetVoice() != -1 && spanner->GetVoice() != voice)
      Execute(op, new COpLongChunkVoice(spanner, voice));
  };
  for (CDurationChunk* chunk : m_Voices) {
    if (chunk == nullptr) continue;
    const int voice = chunk->GetVoice();
    for (int i = 0; i < chunk->GetTupletCount(); ++i)
      if (CTupletChunkData* tuplet = chunk->GetTuplet(i); tuplet != nullptr && tuplet->IsFirst(chunk)) give(tuplet, voice);
    if (chunk->GetType() != CStemChunk::kType) continue;
    auto* stem = static_cast<CStemChunk*>(chunk);
    for (int i = 0; CLongChunkData* slur = stem->GetSlur(i); ++i)
      if (auto* s = dynamic_cast<CSlurChunkData*>(slur); s != nullptr && s->GetFirstStem() == stem) give(slur, voice);
    for (int i = 0; CLongChunkData* trill = stem->GetTrill(i); ++i)
      if (auto* t = dynamic_cast<CStemLongChunkData*>(trill); t != nullptr && t->IsFirst(stem)) give(trill, voice);
  }
}

void CVerticalEventChunk::HalfBeamDirection(CScoreOperator* op) {
  CEditAction action(op, 0);
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr && chunk->IsSelected() && chunk->GetType() == CStemChunk::kType)
      static_cast<CStemChunk*>(chunk)->ChangeHalfBeamDirection(op);
}

void CVerticalEventChunk::InsertArticulationToSelectedStems(CScoreOperator* op, ArticulationType type, bool above) {
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr && chunk->IsSelected() && chunk->GetType() == CStemChunk::kType)
      static_cast<CStemChunk*>(chunk)->InsertArticulation(op, type, above);
}

void CVerticalEventChunk::MassSetNoteheads(CScoreOperator* op, CNoteChunk* like, int shape) {
  CEditAction action(op, 0);
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr && chunk->GetType() == CStemChunk::kType)
      static_cast<CStemChunk*>(chunk)->MassSetNoteheads(op, like, shape);
}

void CVerticalEventChunk::SetNoteheadsInSelected(CScoreOperator* op, int shape) {
  // Unlike MassSetNoteheads on the whole event, this takes selected stems only and passes no model
  // note.
  CEditAction action(op, 0);
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr && chunk->IsSelected() && chunk->GetType() == CStemChunk::kType)
      static_cast<CStemChunk*>(chunk)->MassSetNoteheads(op, nullptr, shape);
}

// Paste.

void CVerticalEventChunk::PasteCopyOfSelf(CMeasure* measure, CScoreOperator* op, CPasteAssociationsMap* map,
                                          ClipboardData* clip, int offset) {
  if (measure == nullptr || op == nullptr) return;
  int q = offset + GetLogicalPos();
  // Carries the position over into later measures. A q of 71000 becomes 38232 and then 5464, two
  // measures on; exactly 32768 still belongs to the current one. If the measures run out, nothing
  // is pasted.
  while (q > kMeasureEnd) {
    q -= kMeasureEnd;
    measure = measure->GetNextMeasure();
    if (measure == nullptr) return;
  }
  // Must be looked up before the copy is created, or the copy would itself be the closest event to
  // q.
  CVerticalEventChunk* closest = measure->FindClosestVerticalEvent(q, 0);
  CVerticalEventChunk* copy = Create(op, measure, q);
  if (copy == nullptr) return;
  // Registered before the voices and the arpeggio are pasted, as they receive the same map.
  if (map != nullptr) map->insert(GetID(), copy);
  copy->SetGrace(op, m_bGrace);
  for (int v = 0; v < VE_VOICE_COUNT; ++v)
    if (m_Voices[v] != nullptr) m_Voices[v]->PasteCopyOfSelfToVerticalEventChunk(copy, v, op, map, clip);
  if (auto* arpeggio = dynamic_cast<CArpeggioChunk*>(m_pArpeggio))
    arpeggio->PasteCopyOfSelfToVerticalEventChunk(copy, op, map, clip);
  for (int verse = 0; verse < GetNumLyricLines(); ++verse) copy->SetLyricLine(op, verse, GetLyric(verse));
  // From here on the copy is complete; the rest decides whether it merges into the neighbour.
  // Grace and ordinary events are not merged with each other.
  if (closest == nullptr || closest->IsGrace() != m_bGrace) return;
  for (CDurationChunk* chunk : m_Voices) {
    if (chunk == nullptr) continue;
    // A beam on one of the source's voices, or a tie on one of its notes, keeps the copy as an
    // event of its own.
    if (chunk->GetBeam() != nullptr) return;
    for (CNoteBaseChunk* note = chunk->GetFirstNote(); note != nullptr; note = chunk->GetNextNote(note))
      if (note->GetTie(0) != nullptr || note->GetTie(1) != nullptr) return;
  }
  // Merging requires a distance below one notehead width; at exactly that width both events
  // remain.
  if (std::abs(closest->GetLogicalPos() - q) >= measure->GetNoteheadWidthInLogicalUnits_Current()) return;
  copy->MoveAllTo(op, closest);
  // MoveAllTo may leave voices behind when the neighbour is full, and then the copy stays. If it
  // is empty, its id is mapped to null before it goes, so that later lookups do not meet a removed
  // event.
  if (!copy->HasStems()) {
    if (map != nullptr) map->insert(GetID(), nullptr);
    copy->Remove(op, nullptr);
  }
}

// Editor queries.

bool CVerticalEventChunk::IsOperationRealizable(CStaffRect*, int toolMask, unsigned int command, unsigned long flags) {
  if ((flags & 1) != 0) return false;
  // The answer for commands that no rule below covers depends on these two mask bits alone.
  const bool d = (toolMask & 0x1000) != 0 || (toolMask & 0x2000) != 0;
  if ((toolMask & 16) == 0) return d;
  if (command == 16526 || command == 16527 || command == 16552) return true;
  if (command == 16530) return !m_bGrace && (GetMeasure() == nullptr || !GetMeasure()->IsOssia());
  const int n = GetVoicesCount(false);
  // Inside its range this rule is final: a full event refuses the command even if d is true. Grace
  // events accept a narrower range, and commands outside that range fall through to the tests
  // below.
  if (m_bGrace ? (command >= 16404 && command <= 16406) : (command >= 16400 && command <= 16408)) return n < 4;
  if (command < 16422 || command > 16430) return d;
  return !m_bGrace && n < 4;
}

// Rectangles and edit points.

void CVerticalEventChunk::CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int xOrigin, int unit,
                                                   std::list<int>& rects, unsigned long flags) {
  CMeasure* measure = GetMeasure();
  if (pool == nullptr || measure == nullptr) return;
  const int x = measure->LogicalToScreen(GetLogicalPos()) + xOrigin;
  // The event's own rectangle is reserved first, because the voices are given its index along with
  // the pool.
  const int index = pool->GetNew();
  pool->GetAt(index)->Set(this, x, kBandTop, x + 1, kBandBottom, x);
  // Hidden voices are picked only while the palette shows hidden symbols.
  const bool showHidden = thePal.IsSet(PAL_HIDDEN_SYMBOLS);
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr && (showHidden || !chunk->IsHidden()))
      chunk->CalculateChunkRectangles(pool, index, unit, xOrigin, rects, flags);
  if (auto* arpeggio = dynamic_cast<CArpeggioChunk*>(m_pArpeggio)) arpeggio->CalculateChunkRectangles(pool, x, unit, rects, flags);
  // Fetched again by index, since the pool and this rectangle may have changed while the voices
  // and the arpeggio were calculated.
  CStaffRect* own = pool->GetAt(index);
  CRect r = own->GetRect();
  r.InflateRect(1, 1);
  // A narrow event is widened to the right so that it can still be hit. For a unit of 16 the
  // minimum is 18, or 9 for a grace event.
  const int minimum = m_bGrace ? unit * 9 / 16 : unit * 9 / 8;
  if (r.Width() < minimum) r.right = r.left + minimum;
  // The anchor stays at the event's true x although the edges have moved; the edit points take
  // their x from it.
  own->Set(this, r.left, r.top, r.right, r.bottom, x);
  rects.push_back(index);
}

void CVerticalEventChunk::CalculateLyricRectangles(CRectManager<CStaffRect>* pool, int xOrigin, int unit,
                                                   std::list<int>& rects, unsigned long) {
  CMeasure* measure = GetMeasure();
  if (pool == nullptr || measure == nullptr) return;
  // Shifted by half the minimum width of an ordinary event, 9 for a unit of 16. DrawLyric reads
  // this anchor as the middle of the syllable.
  const int x = measure->LogicalToScreen(GetLogicalPos()) + xOrigin + (unit * 9 / 8) / 2;
  const int index = pool->GetNew();
  CStaffRect* rect = pool->GetAt(index);
  rect->Set(this, x, kLyricTop, x + 1, kLyricBottom, x);
  rect->SetFlags(STAFFRECT_LYRIC);
  rects.push_back(index);
}

void CVerticalEventChunk::CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points,
                                                CStaffRect* rect) {
  if (pool == nullptr || rect == nullptr) return;
  const int above = pool->GetNew();
  pool->GetAt(above)->Set(rect->GetAnchorX(), kPointAbove, kMoveHorizontal, this, EDIT_POINT_HORIZONTAL);
  pool->GetAt(above)->SetStaff(rect->GetStaff());
  const int below = pool->GetNew();
  pool->GetAt(below)->Set(rect->GetAnchorX(), kPointBelow, kMoveHorizontal, this, EDIT_POINT_HORIZONTAL);
  pool->GetAt(below)->SetStaff(rect->GetStaff());
  pool->GetAt(above)->ConnectWith(below);
  points.push_back(above);
  points.push_back(below);
}

void CVerticalEventChunk::CreateLyricEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points,
                                                     CStaffRect* rect) {
  ILaidOutStaff* staff = rect != nullptr ? rect->GetStaff() : nullptr;
  if (pool == nullptr || staff == nullptr || !staff->HasLyric()) return;
  const int index = pool->GetNew();
  // The point stands for the baseline of the whole staff, so it sits at x 0 and not at the event.
  pool->GetAt(index)->Set(0, staff->GetLyricBasePos(), kMoveFree, this, EDIT_POINT_LYRIC_BASELINE);
  pool->GetAt(index)->SetStaff(staff);
  points.push_back(index);
}

// Drawing.

void CVerticalEventChunk::Draw(CScoreDC* dc, CStaffRect*, unsigned long flags, bool b) {
  if (!b || dc == nullptr) return;
  // The highlight bit is translated, not replaced: flags of 2 reach the voices as 6.
  const unsigned long voiceFlags = (flags & kHighlighted) != 0 ? flags | kVoiceHighlighted : flags;
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr) chunk->Draw(dc, nullptr, voiceFlags, true);
}

void CVerticalEventChunk::DrawLyric(CScoreDC* dc, CStaffRect* rect, CStaffRect* previous, CStaffRect* next) {
  ILaidOutStaff* staff = rect != nullptr ? rect->GetStaff() : nullptr;
  if (dc == nullptr || staff == nullptr) return;
  const int base = staff->GetLyricBasePos();
  // This count is the measure's where there is one, while the loop below runs over the event's own
  // lines, which may be fewer.
  const int lines = GetMeasure() != nullptr ? GetMeasure()->GetNumLyricLines() : GetNumLyricLines();
  const int x = rect->GetAnchorX();
  auto eventOf = [](CStaffRect* r) { return r != nullptr ? dynamic_cast<CVerticalEventChunk*>(r->GetChunk()) : nullptr; };
  CVerticalEventChunk* nextEvent = eventOf(next);
  CVerticalEventChunk* prevEvent = eventOf(previous);
  static const CString kExtender("_");
  static const CString kHyphen("-");
  for (int i = 0; i < GetNumLyricLines(); ++i) {
    // The line being edited is left out.
    if (i == m_nEditedLyricLine) continue;
    const CLyricSyllabe syllable = GetLyric(i);
    if (syllable.IsEmpty()) continue;
    const int width = GetLyricWidth(i);
    // Syllables are centred on their anchors, so half the width gives an edge. Without a next
    // event the edge is taken halfway to the staff's end: x 400 on a staff 1000 wide gives 700.
    const int nextLeft = nextEvent != nullptr ? next->GetAnchorX() - nextEvent->GetLyricWidth(i) / 2
                                              : x + (staff->GetWidth() - x) / 2;
    const int prevRight = prevEvent != nullptr ? previous->GetAnchorX() + prevEvent->GetLyricWidth(i) / 2 : x / 2;
    const CString& text = syllable.GetText();
    // An underscore as text is not printed. It becomes a line from the right edge of the previous
    // syllable up to this event.
    if (text == kExtender) {
      dc->DrawLyricUnderline(prevRight, x, base, i, lines, kExtender, false);
    } else {
      dc->DrawLyricSyllabe(x, base, i, lines, text);
      const bool nextIsHyphen = nextEvent != nullptr && nextEvent->GetLyric(i).GetText() == kHyphen;
      // The hyphen goes midway between the two syllables: with x 400, width 60 and nextLeft 530 it
      // stands at 480. It is omitted if a next event exists and either this text or the next one
      // is itself a hyphen, which would double it.
      if (syllable.GetSeparator() == '-' && !(nextEvent != nullptr && (nextIsHyphen || text == kHyphen)))
        dc->DrawLyricSyllabe(((x + width / 2) + nextLeft) / 2, base, i, lines, kHyphen);
    }
    // The trailing extender is drawn here only for the last event. Where a next event follows, an
    // underscore syllable there draws the line back to this one.
    if (nextEvent == nullptr && syllable.GetSeparator() == '_')
      dc->DrawLyricUnderline(x + width / 2, nextLeft, base, i, lines, kExtender, false);
  }
}
