// CMeasure's insertions at a fraction of the bar's time: a rest, a note on
// a staff stem, a note on a tablature chord, each in one voice of the event
// at that time.
#include <cmath>

#include "operations/CScoreIdGenerator.h"
#include "operations/CScoreOperator.h"
#include "score-model/atoms/COpMeasureChunkIns.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTabulatureNoteChunk.h"
#include "score-model/elements/CTabulatureStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"

namespace {

// The note value and dots of a length in 1/512 of a whole note.
void DecodeLength(int length, QVF_DURATION& duration, int& dots) {
  duration = QVF_QUARTER;
  dots = 0;
  for (int bit = 10; bit >= 2; --bit) {
    if ((length & (1 << bit)) == 0) continue;
    duration = static_cast<QVF_DURATION>(11 - bit);
    for (int below = bit - 1; below >= 0 && (length & (1 << below)) != 0; --below) ++dots;
    return;
  }
}

// The event at the fraction's time, or a new one at its logical position
// with that time.
CVerticalEventChunk* EventAt(CMeasure* measure, CScoreOperator* op, double fraction, bool fromEnd) {
  const unsigned int time = static_cast<unsigned int>(std::ceil(measure->GetTimeWidth() * fraction));
  if (CVerticalEventChunk* found = measure->FindVEforTime(time, fromEnd)) return found;
  const int pos = static_cast<int>(fraction * 32768);
  unsigned int id = 0;
  if (op != nullptr)
    id = op->GetNewID();
  else if (measure->GetStaff() != nullptr && measure->GetStaff()->GetIDGen() != nullptr)
    id = measure->GetStaff()->GetIDGen()->GetNewID();
  if (CScoreAtomOperation::Records(op))
    CScoreAtomOperation::ExecuteThrough(op, new COpMeasureChunkIns(measure, CVerticalEventChunk::kType, pos, id, 0));
  else
    COpMeasureChunkIns::DoIt(CVerticalEventChunk::kType, id, measure, pos, 0);
  auto* event = dynamic_cast<CVerticalEventChunk*>(measure->FindChunkByID(id));
  if (event != nullptr) event->SetTimePos(time);
  return event;
}

bool VoiceInRange(int voice) { return voice >= 0 && voice < VE_VOICE_COUNT; }

// The voice's chord of the note value in the event: the one standing there
// (null when it is of another kind or value), else a new one.
template <class TStem>
TStem* VoiceStem(CScoreOperator* op, CVerticalEventChunk* event, int voice, QVF_DURATION duration, int dots) {
  if (CDurationChunk* present = event->GetStem(voice)) {
    if (present->GetType() != TStem::kType || present->GetDuration() != duration || present->GetNumDots() != dots)
      return nullptr;
    return static_cast<TStem*>(present);
  }
  TStem* stem = TStem::Create(op, event, voice, duration);
  if (stem != nullptr && dots > 0) stem->ChangeDots(op, dots, false);
  return stem;
}

// A note made by makeNote on the voice's stem of kind TStem in the event at
// the fraction (made when missing), given the MIDI pitch; null when the
// voice is out of range, the voice holds another kind or nothing is made.
template <class TStem, class MakeNote>
CNoteBaseChunk* InsertPitchAtPercentPos(CMeasure* measure, CScoreOperator* op, int midiPitch, double fraction,
                                        int length, int voice, MakeNote makeNote) {
  if (!VoiceInRange(voice)) return nullptr;
  QVF_DURATION duration;
  int dots;
  DecodeLength(length, duration, dots);
  CVerticalEventChunk* event = EventAt(measure, op, fraction, true);
  if (event == nullptr) return nullptr;
  TStem* stem = VoiceStem<TStem>(op, event, voice, duration, dots);
  if (stem == nullptr) return nullptr;
  CNoteBaseChunk* note = makeNote(stem);
  if (note != nullptr) note->SetMidiPitch(midiPitch, op);
  return note;
}

}  // namespace

CRestChunk* CMeasure::InsertRestAtPercentPos(CScoreOperator* op, double fraction, int length, int voice) {
  if (!VoiceInRange(voice)) return nullptr;
  QVF_DURATION duration;
  int dots;
  DecodeLength(length, duration, dots);
  CVerticalEventChunk* event = EventAt(this, op, fraction, false);
  if (event == nullptr || event->GetStem(voice) != nullptr) return nullptr;
  CRestChunk* rest = CRestChunk::Create(op, event, voice, duration);
  if (rest != nullptr && dots > 0) rest->ChangeDots(op, dots, false);
  return rest;
}

CNoteBaseChunk* CMeasure::InsertNoteAtPercentPos(CScoreOperator* op, int midiPitch, double fraction, int length,
                                                 int voice) {
  return InsertPitchAtPercentPos<CStemChunk>(this, op, midiPitch, fraction, length, voice, [op](CStemChunk* stem) {
    return CNoteChunk::Create(op, stem, 0x88000);
  });
}

CNoteBaseChunk* CMeasure::InsertTabulatureNoteAtPercentPos(CScoreOperator* op, int midiPitch, double fraction,
                                                           int length, int voice) {
  return InsertPitchAtPercentPos<CTabulatureStemChunk>(
      this, op, midiPitch, fraction, length, voice,
      [op](CTabulatureStemChunk* stem) { return CTabulatureNoteChunk::CreateOnLine(op, stem, 0); });
}
