// CVerticalEventChunk's tablature members: the tablature stems of its
// voices, their notes and the lowest fret, and the assignment of the notes
// to strings.
#include <algorithm>

#include "score-model/elements/CTabulatureNoteChunk.h"
#include "score-model/elements/CTabulatureStemChunk.h"
#include "score-model/elements/CTabulatureVEOrganizer.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"

namespace {
const int kNoFret = 0x7fffffff;
}

bool CVerticalEventChunk::HasTabulatureStems() const {
  for (int voice = 0; voice < VE_VOICE_COUNT; ++voice)
    if (GetStem(voice) != nullptr && GetStem(voice)->GetType() == CTabulatureStemChunk::kType) return true;
  return false;
}

int CVerticalEventChunk::Tabulature_GetBaseFret() const {
  int fret = kNoFret;
  for (int voice = 0; voice < VE_VOICE_COUNT; ++voice)
    if (auto* stem = dynamic_cast<CTabulatureStemChunk*>(GetStem(voice))) fret = std::min(fret, stem->GetMinNonZeroFret());
  return fret;
}

void CVerticalEventChunk::Tabulature_GetAllNotes(std::list<CTabulatureNoteChunk*>& out) const {
  for (int voice = 0; voice < VE_VOICE_COUNT; ++voice)
    if (auto* stem = dynamic_cast<CTabulatureStemChunk*>(GetStem(voice))) stem->GetAllNotes(out);
}

bool CVerticalEventChunk::IsTabulatureVE() const { return GetMeasure() != nullptr && GetMeasure()->IsTabulatureMeasure(); }

void CVerticalEventChunk::ManageTabulaturePositions(CScoreOperator* op) {
  CTabulatureVEOrganizer organizer;
  organizer.Organize(op, this, -1);
  OnChangeAccidentalPitch();
}
