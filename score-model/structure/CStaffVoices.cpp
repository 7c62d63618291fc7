// CStaff: beams, voices and automatic tuplets over the staff's duration
// chunks, walked in order with GetNextStem.
#include <vector>

#include "operations/CScoreOperator.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTupletChunkData.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CDurString.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"

namespace {

// Notes and tablature notes; rests are left out.
bool IsVoiceStem(const CDurationChunk* chunk) {
  return chunk->GetType() == CDurationChunk::kStemType || chunk->GetType() == CDurationChunk::kTabStemType;
}

// The staff's selected duration chunks in order, collected before any of
// them changes, so that the edits do not disturb the walk.
std::vector<CDurationChunk*> SelectedChunks(const CStaff* staff) {
  std::vector<CDurationChunk*> out;
  for (CDurationChunk* chunk = staff->GetNextStem(nullptr); chunk != nullptr; chunk = staff->GetNextStem(chunk))
    if (chunk->IsSelected()) out.push_back(chunk);
  return out;
}

// Rests are dropped here, so a selection that runs across rests can still be beamed or unbeamed.
std::vector<CDurationChunk*> SelectedStems(const CStaff* staff) {
  std::vector<CDurationChunk*> out;
  for (CDurationChunk* chunk : SelectedChunks(staff))
    if (IsVoiceStem(chunk)) out.push_back(chunk);
  return out;
}

// Accepts null, which the voice search gives at the end of the staff.
bool IsRestInMeasure(const CDurationChunk* chunk, const CMeasure* measure) {
  return chunk != nullptr && chunk->GetType() == CDurationChunk::kRestType && chunk->GetParentMeasure() == measure;
}

// The beam's run widened by up to the pattern's leading and trailing rests
// of the same voice and measure, collected from its first to its last
// element; empty when the run cannot be collected.
std::vector<CDurationChunk*> TupletRun(const CStaff* staff, const CBeamChunkData* beam, const CDurString& pattern) {
  CDurationChunk* first = beam->GetFirstStem();
  CDurationChunk* last = beam->GetLastStem();
  if (first == nullptr || last == nullptr) return {};
  const int voice = first->GetVoice();
  CMeasure* measure = first->GetParentMeasure();
  // Stops at the first neighbour that is not a rest of this measure. With a pattern of rest,
  // eighth, eighth and a beam over two eighths, one rest before the beam is taken in and the run
  // has three elements.
  for (int i = pattern.GetNumBeginingRests(); i > 0; --i) {
    CDurationChunk* previous = staff->FindPrevStemInVoice(first, voice);
    if (!IsRestInMeasure(previous, measure)) break;
    first = previous;
  }
  for (int i = pattern.GetNumEndingRests(); i > 0; --i) {
    CDurationChunk* next = staff->FindNextStemInVoice(last, voice);
    if (!IsRestInMeasure(next, measure)) break;
    last = next;
  }
  // The walk follows one voice from first to last. If it ends before meeting last, the beam's ends
  // do not lie in one voice in order, and the empty result makes AutoTuplets pass the beam by.
  std::vector<CDurationChunk*> run{first};
  for (CDurationChunk* chunk = first; chunk != last;) {
    chunk = staff->FindNextStemInVoice(chunk, voice);
    if (chunk == nullptr) return {};
    run.push_back(chunk);
  }
  return run;
}

}  // namespace

// Creates the beam first and then attaches the selected stems that match the voice and grace kind
// and whose duration value is QVF_EIGHTH or higher. Other selected stems are passed over without
// an error.
CBeamChunkData* CStaff::BeamNotes(CScoreOperator* op, int voice, bool grace) {
  CBeamChunkData* beam = CBeamChunkData::CreateBeam(op, this);
  if (beam == nullptr) return nullptr;
  for (CDurationChunk* stem : SelectedStems(this))
    if (stem->GetDuration() >= QVF_EIGHTH && stem->GetVoice() == voice && stem->IsGraceNote() == grace)
      beam->Associate(op, stem);
  // Must follow the loop, since the pitches are read from the stems attached there.
  beam->GetPitchesFromStems(op);
  return beam;
}

// Releases each selected stem from its beam and tells whether they all came from a single one.
// Stems from beams A, A and B are all released, but the result is false; an unbeamed stem also
// makes it false, and an empty selection gives true.
bool CStaff::UnBeamNotes(CScoreOperator* op) {
  bool oneBeam = true;
  CBeamChunkData* seen = nullptr;
  for (CDurationChunk* stem : SelectedStems(this)) {
    CBeamChunkData* beam = stem->GetBeam();
    if (beam == nullptr) {
      oneBeam = false;
      continue;
    }
    if (seen != nullptr && seen != beam) oneBeam = false;
    // Kept only for comparing pointers and not followed, so it does not matter whether the beam
    // outlives the release of its stems.
    seen = beam;
    beam->Deassociate(op, stem);
  }
  return oneBeam;
}

// Rests are included here, unlike in the beam methods.
void CStaff::DefaultVoices(CScoreOperator* op) {
  for (CDurationChunk* chunk : SelectedChunks(this)) chunk->DefaultVoice(op);
}

void CStaff::SplitVoices(CScoreOperator* op) {
  // The type check makes the cast valid; tablature stems and rests are left alone.
  for (CDurationChunk* chunk : SelectedChunks(this))
    if (chunk->GetType() == CDurationChunk::kStemType) static_cast<CStemChunk*>(chunk)->SplitVoice(op);
}

bool CStaff::FlipStems(CScoreOperator* op) {
  bool flipped = false;
  for (CDurationChunk* chunk : SelectedChunks(this)) {
    if (chunk->GetType() != CDurationChunk::kStemType) continue;
    chunk->Flip(op, false);
    flipped = true;
  }
  // Voices are reordered once, after all flips, starting from the staff's first measure.
  if (flipped)
    if (CMeasure* first = GetMeasure(0)) first->ReorderVoices(op, false, false);
  return flipped;
}

// Puts a tuplet over each beam whose rhythm, together with the rests around it, equals the
// pattern. The values a, b and text are handed on to the new tuplet unchanged.
void CStaff::AutoTuplets(CScoreOperator* op, const CDurString& pattern, int a, int b, const std::string& text) {
  // The beams are copied out first, so that creating tuplets cannot disturb a walk over
  // m_LongChunks.
  std::vector<CBeamChunkData*> beams;
  for (CLongChunkData* data : m_LongChunks)
    if (data->GetType() == CBeamChunkData::kType) beams.push_back(static_cast<CBeamChunkData*>(data));
  for (CBeamChunkData* beam : beams) {
    if (beam->IsCrossMeasureBeam()) continue;
    const std::vector<CDurationChunk*> run = TupletRun(this, beam, pattern);
    if (run.empty()) continue;
    CDurString rhythm;
    bool inTuplet = false;
    for (CDurationChunk* chunk : run) {
      // One element already in a tuplet is enough to leave the whole run alone.
      inTuplet = inTuplet || chunk->GetTupletCount() > 0;
      rhythm.Add(chunk->GetType() == CDurationChunk::kRestType, chunk->GetDuration(), chunk->GetNumDots());
    }
    if (inTuplet || rhythm != pattern) continue;
    CMeasure* measure = run.front()->GetParentMeasure();
    // The ends lie one logical position outside the run: elements at positions 3 to 5 give a
    // tuplet from 2 to 6.
    CTupletChunkData* tuplet = CTupletChunkData::Create(op, measure, run.front()->GetLogicalPos() - 1, measure,
                                                        run.back()->GetLogicalPos() + 1);
    if (tuplet != nullptr) tuplet->SetData(op, a, b, text);
  }
  // Done once after all beams rather than after each new tuplet.
  RecalculateLongSymbols();
  CheckLongSymbols();
}
