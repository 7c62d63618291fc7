/*
 * Resolves score objects to their MIDI twins and reads values of the MIDI root by climbing from a
 * measure through its track and part. A missing link anywhere on the way ends in null, 0 or false
 * instead of a dereference, so callers can pass a measure that is not attached yet. The tempo line
 * lookup combines both: twin measures first, then bar start plus offset within the bar.
 */
#include "midi/model/MidiTwinLookup.h"

#include <algorithm>

#include "midi/model/CMidi.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CNoteBaseChunk.h"
#include "score-model/elements/CTempoChunkData.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"

namespace {

CMidi* MidiOfMeasure(const CMidiMeasure* measure) {
  if (measure == nullptr || measure->GetTrack() == nullptr || measure->GetTrack()->GetPart() == nullptr)
    return nullptr;
  return measure->GetTrack()->GetPart()->GetMidi();
}

CMidiMeasure* MidiTwinOfMeasure(const CMeasure* measure) {
  // The score hands out its twin as a general type; the cast turns a twin of another class into
  // null.
  return measure == nullptr ? nullptr : dynamic_cast<CMidiMeasure*>(measure->GetCorrespondingMidiObject());
}

}  // namespace

CMidiNote* MidiTwinOfNote(CNoteBaseChunk* note) {
  return note == nullptr ? nullptr : dynamic_cast<CMidiNote*>(note->GetCorrespondingMidiObject());
}

CMidiMeasure* MidiTwinOfChunkMeasure(const CDurationChunk* chunk) {
  return chunk == nullptr ? nullptr : MidiTwinOfMeasure(chunk->GetParentMeasure());
}

long GetMidiDivision(const CMidiMeasure* measure) {
  CMidi* midi = MidiOfMeasure(measure);
  return midi == nullptr ? 0 : midi->GetDivision();
}

unsigned int NewMidiID(const CMidiMeasure* measure) {
  CMidi* midi = MidiOfMeasure(measure);
  // Every call that reaches a root draws an identifier from it; 0 means there was no root to ask.
  return midi == nullptr ? 0 : midi->GenID();
}

CMidiTempo* GetMidiDefaultTempo(const CMidiMeasure* measure) {
  CMidi* midi = MidiOfMeasure(measure);
  return midi == nullptr ? nullptr : midi->GetDefaultTempoEvent();
}

// The line itself must not be null. On false, begin and end are left as they were.
bool GetTempoLineMidiTimes(const CTempoChunkData* line, long& begin, long& end) {
  const CVerticalEventChunk* first = line->GetFirstVerticalEvent();
  const CVerticalEventChunk* last = line->GetLastVerticalEvent();
  if (first == nullptr || last == nullptr) return false;
  const CMidiMeasure* firstBar = MidiTwinOfMeasure(first->GetMeasure());
  const CMidiMeasure* lastBar = MidiTwinOfMeasure(last->GetMeasure());
  if (firstBar == nullptr || lastBar == nullptr || firstBar->GetSystem() == nullptr || lastBar->GetSystem() == nullptr)
    return false;
  begin = firstBar->GetSystem()->GetStartTime() + firstBar->GetMidiOffset(first->GetTimePos());
  // With a last bar starting at 3840, an offset of 480 and a duration of 240, the end is 4560. The
  // max turns a negative duration into 0, since the cast to unsigned would make it huge.
  end = lastBar->GetSystem()->GetStartTime() + lastBar->GetMidiOffset(last->GetTimePos()) +
        lastBar->GetMidiDuration(static_cast<unsigned long>(std::max(last->GetMaxTimeDur(false), 0)));
  return true;
}
