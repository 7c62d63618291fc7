// CVerticalEventChunk's tablature members: the tablature stems of its
// voices, their notes and the lowest fret, the assignment of the notes to
// strings, and turning the chords into tablature and back.
#include <algorithm>

#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTabulatureNoteChunk.h"
#include "score-model/elements/CTabulatureStemChunk.h"
#include "score-model/elements/CTabulatureVEOrganizer.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"

namespace {

const int kNoFret = 0x7fffffff;
// Where a converted note is created before its sound places it: the middle
// of the own staff.
const int kConvertedNotePitch = 0x88000;
// Tablature holds voices 0 and 1.
const int kTablatureVoices = 2;

// What a chord keeps when it changes kind.
struct ChordCopy {
  std::list<int> pitches;
  QVF_DURATION duration;
  int dots;
  CBeamChunkData* beam;
};

// Reads the chord and removes it; its beam is held meanwhile.
ChordCopy TakeChord(CScoreOperator* op, CDurationChunk* chunk) {
  ChordCopy copy{{}, chunk->GetDuration(), chunk->GetNumDots(), chunk->GetBeam()};
  chunk->GetStoredMidiPitches(copy.pitches);
  if (copy.beam != nullptr) copy.beam->Hold();
  chunk->Remove(op, nullptr);
  return copy;
}

// The replacement joins the held beam, which then lets go.
void Rebeam(CScoreOperator* op, const ChordCopy& copy, CDurationChunk* replacement, bool fromStems) {
  if (copy.beam == nullptr) return;
  if (replacement != nullptr) {
    copy.beam->Associate(op, replacement);
    if (fromStems) copy.beam->GetPitchesFromStems(op);
  }
  copy.beam->Release();
}

}  // namespace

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

void CVerticalEventChunk::Tabulature_Convert(CScoreOperator* op, bool toTablature) {
  if (!toTablature) {
    for (int slot = 0; slot < VE_VOICE_COUNT; ++slot) {
      if (m_Voices[slot] == nullptr || m_Voices[slot]->GetType() != CTabulatureStemChunk::kType) continue;
      const ChordCopy copy = TakeChord(op, m_Voices[slot]);
      CStemChunk* stem = CStemChunk::Create(op, this, slot, copy.duration);
      if (stem != nullptr) {
        stem->ChangeDots(op, copy.dots, false);
        for (int pitch : copy.pitches)
          if (CNoteChunk* note = CNoteChunk::Create(op, stem, kConvertedNotePitch)) note->SetMidiPitch(pitch, op);
        if (slot == 1) stem->SetHeight(op, -stem->GetHeight());
      }
      Rebeam(op, copy, stem, true);
    }
    return;
  }
  const int lines = GetMeasure() != nullptr ? GetMeasure()->GetFavouriteMeasureParam(MEASURE_NUM_LINES) : 0;
  for (int slot = 0; slot < kTablatureVoices; ++slot) {
    if (m_Voices[slot] == nullptr || m_Voices[slot]->GetType() != CStemChunk::kType) continue;
    const ChordCopy copy = TakeChord(op, m_Voices[slot]);
    CTabulatureStemChunk* stem = CTabulatureStemChunk::Create(op, this, slot, copy.duration);
    if (stem != nullptr) stem->ChangeDots(op, copy.dots, false);
    Rebeam(op, copy, stem, false);
    if (stem == nullptr) continue;
    int made = 0;
    for (int pitch : copy.pitches) {
      if (made++ >= lines) break;
      if (CTabulatureNoteChunk* note = CTabulatureNoteChunk::CreateOnLine(op, stem, 0)) note->SetMidiPitch(pitch, op);
    }
  }
  for (int slot = kTablatureVoices; slot < VE_VOICE_COUNT; ++slot)
    if (m_Voices[slot] != nullptr) m_Voices[slot]->Remove(op, nullptr);
}
