// CMeasure: automatic beaming of each voice's eighths and shorter notes
// within the beat groups of the time signature, beaming like another
// measure, and the removal of beams left with a single stem.
#include <algorithm>
#include <vector>

#include "score-base/midi-link/CTS2BDTimeSignatureData.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CLongChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/StemDirection.h"

namespace {

const unsigned long kStem = CDurationChunk::kStemType;
const unsigned long kTabStem = CDurationChunk::kTabStemType;
// A quarter in score time, the beat without a time signature.
const unsigned int kQuarterTime = 43008;

// The stems of one voice of the event (a voice has one chunk per event).
template <typename Visit>
void ForEachStemOfVoice(const CVerticalEventChunk* event, int voice, Visit visit) {
  for (int slot = 0; slot < VE_VOICE_COUNT; ++slot) {
    CDurationChunk* chunk = event->GetStem(slot);
    if (chunk != nullptr && chunk->GetVoice() == voice) visit(chunk);
  }
}

}  // namespace

void CMeasure::AutoBeamStems(CScoreOperator* op) {
  for (int voice = 0; voice < VE_VOICE_COUNT; ++voice) {
    std::list<CDurationChunk*> stems;
    for (CMeasureChunk* chunk : m_Chunks) {
      if (chunk->GetType() != CVerticalEventChunk::kType) continue;
      auto* event = static_cast<CVerticalEventChunk*>(chunk);
      if (event->IsGrace()) continue;
      ForEachStemOfVoice(event, voice, [&](CDurationChunk* stem) {
        if (stem->GetType() == kStem || stem->GetType() == kTabStem) stems.push_back(stem);
      });
    }
    AutoBeamStems(op, stems);
  }
}

void CMeasure::AutoBeamStems(CScoreOperator* op, std::list<CDurationChunk*>& stems) {
  if (stems.size() < 2) return;
  const CTS2BDTimeSignatureData& table = CTS2BDTimeSignatureData::Standard();
  unsigned int group = 0;
  if (CTimeSignatureChunk* signature = GetTimeSignature()) {
    int num = 0;
    int den = 0;
    signature->GetNumDenom(num, den);
    group = static_cast<unsigned int>(table.TimeSig2BeamDiv(num, den)) * signature->GetBeatTimeDuration();
  } else {
    group = static_cast<unsigned int>(table.TimeSig2BeamDiv(4, 4)) * kQuarterTime;
  }
  // A table entry of 0 beats would give no groups at all: the whole
  // measure is then one group.
  if (group == 0) group = ~0u;
  std::list<CDurationChunk*> collected;
  unsigned int previous = 0;
  for (CDurationChunk* stem : stems) {
    unsigned int index = stem->GetTimePos() / group;
    if (index != previous) {
      AutoBeamGroupOfStemsPhase1(op, collected);
      collected.clear();
      previous = index;
    }
    collected.push_back(stem);
  }
  AutoBeamGroupOfStemsPhase1(op, collected);
}

void CMeasure::AutoBeamGroupOfStemsPhase1(CScoreOperator* op, std::list<CDurationChunk*>& stems) {
  std::list<CDurationChunk*> run;
  for (CDurationChunk* stem : stems) {
    if (stem->GetDuration() > QVF_QUARTER) {
      // A stem already beamed neither joins nor ends the run.
      if (!stem->HasBeam()) run.push_back(stem);
      continue;
    }
    AutoBeamGroupOfStemsPhase2(op, run);
    run.clear();
  }
  AutoBeamGroupOfStemsPhase2(op, run);
}

void CMeasure::AutoBeamGroupOfStemsPhase2(CScoreOperator* op, std::list<CDurationChunk*>& stems) {
  if (stems.size() < 2) return;
  CBeamChunkData* beam = CBeamChunkData::CreateBeam(op, m_pStaff);
  if (beam == nullptr) return;
  for (CDurationChunk* stem : stems) beam->Associate(op, stem);
  // In a measure of one voice the group's notes decide where its stems
  // point; voices sharing a measure keep their own sides.
  if (stemdir::HoldsOneVoice(this)) stemdir::DirectTogether(op, beam->GetStems());
  beam->GetPitchesFromStems(op);
}

void CMeasure::SetupBeams(CScoreOperator* op, CMeasure* source) {
  if (source == nullptr) return;
  for (int voice = 0; voice < VE_VOICE_COUNT; ++voice) {
    std::vector<CBeamChunkData*> beams;
    for (CMeasureChunk* chunk : source->GetChunks()) {
      if (chunk->GetType() != CVerticalEventChunk::kType) continue;
      ForEachStemOfVoice(static_cast<CVerticalEventChunk*>(chunk), voice, [&](CDurationChunk* stem) {
        if (stem->GetType() == kStem && stem->HasBeam() && stem->IsFirstInBeam()) beams.push_back(stem->GetBeam());
      });
    }
    for (CBeamChunkData* beam : beams) {
      if (beam->GetFirstStem() == nullptr || beam->GetLastStem() == nullptr) continue;
      unsigned int from = beam->GetFirstStem()->GetTimePos();
      unsigned int to = beam->GetLastStem()->GetTimePos();
      std::list<CDurationChunk*> stems;
      for (CMeasureChunk* chunk : m_Chunks) {
        if (chunk->GetType() != CVerticalEventChunk::kType) continue;
        ForEachStemOfVoice(static_cast<CVerticalEventChunk*>(chunk), voice, [&](CDurationChunk* stem) {
          if (stem->GetType() == kStem && stem->GetTimePos() >= from && stem->GetTimePos() <= to)
            stems.push_back(stem);
        });
      }
      AutoBeamGroupOfStemsPhase1(op, stems);
    }
  }
}

void CMeasure::RemoveBeams(CScoreOperator* op) {
  // The measure's beams: those of its stems and those whose pieces lie here.
  std::vector<CBeamChunkData*> beams;
  auto note = [&](CBeamChunkData* beam) {
    if (beam != nullptr && std::find(beams.begin(), beams.end(), beam) == beams.end()) beams.push_back(beam);
  };
  for (CMeasureChunk* chunk : m_Chunks) {
    if (chunk->GetType() == CBeamChunkData::kPieceType) {
      note(dynamic_cast<CBeamChunkData*>(static_cast<CLongChunk*>(chunk)->GetLongChunkData()));
    } else if (chunk->GetType() == CVerticalEventChunk::kType) {
      auto* event = static_cast<CVerticalEventChunk*>(chunk);
      for (int slot = 0; slot < VE_VOICE_COUNT; ++slot)
        if (CDurationChunk* stem = event->GetStem(slot)) note(stem->GetBeam());
    }
  }
  for (CBeamChunkData* beam : beams)
    if (beam->GetNumStems() < 2 && !beam->IsGrace()) beam->Remove(op, nullptr);
}

void CMeasure::RegenerateAutoBeams(CScoreOperator* op) {
  RemoveBeams(op);
  AutoBeamStems(op);
}
