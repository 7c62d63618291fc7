/*
 * Works out, one bar at a time, the tempo events that carry a line's gradual tempo change.
 * RecalculateGroup gets the line's start and end times, scales its two percentages by the tempo in
 * force, then walks a grid of equal steps through the bar. One iterator runs over the group's
 * existing events of that bar alongside the grid, so whatever it has not consumed at the end is
 * surplus and is removed.
 */
#include "midi/model/CMidiAccelerando.h"

#include <algorithm>

#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTempo.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/MidiTwinLookup.h"
#include "score-model/elements/CTempoChunkData.h"
#include "midi/model/MidiModelShared.h"

CMidiAccelerando::CMidiAccelerando(unsigned int id) : CMidiNormalEventAddingGroup(MIDI_GROUP_ACCELERANDO, id) {}

CTempoChunkData* CMidiAccelerando::GetCorrespondingScoreAccelerando() const {
  return dynamic_cast<CTempoChunkData*>(GetCorrespondingScoreObject());
}

void CMidiAccelerando::SetCorrespondingScoreAccelerando(CTempoChunkData* line) { SetCorrespondingScoreObject(line); }

void CMidiAccelerando::GetUsedMeasures(std::vector<CMidiMeasure*>& measures) const {
  CMidiNoteGroup::GetUsedMeasures(measures);
  // Loops over a copy, because push_back on measures could invalidate the iterators of a loop
  // running over it.
  std::vector<CMidiMeasure*> own = measures;
  for (CMidiMeasure* measure : own) {
    CMidiMeasure* tempo = measure->GetSystem() != nullptr ? measure->GetSystem()->GetTempoMeasure() : nullptr;
    if (tempo != nullptr && tempo != measure && std::find(measures.begin(), measures.end(), tempo) == measures.end())
      measures.push_back(tempo);
  }
}

void CMidiAccelerando::RecalculateGroup(CMidiMeasure* measure) {
  CTempoChunkData* line = GetCorrespondingScoreAccelerando();
  CMidiSystem* system = measure->GetSystem();
  CMidiMeasure* tempoMeasure = system != nullptr ? system->GetTempoMeasure() : nullptr;
  if (line == nullptr || tempoMeasure == nullptr || tempoMeasure->GetTrack() == nullptr) {
    RemoveAddedEvents();
    return;
  }
  CMidiTrack* track = tempoMeasure->GetTrack();
  Position it = GetFirstEventInMeasure(tempoMeasure);
  Position end = GetEndEventInMeasure(tempoMeasure);
  long b = 0;
  long e = 0;
  // If the line yields no usable times, the iterator stays on the bar's first event and
  // RemoveRange below clears the group's events from this bar.
  if (GetTempoLineMidiTimes(line, b, e) && b < e) {
    // The tempo in force at the line's start, not counting the ramp's own
    // events (they all lie after b).
    CMidiTrackEvent* in = track->GetLastEventForTime(b + 1, STATUS_META, CMidiTempo::kMetaType);
    while (in != nullptr && in->GetAutomaticGroup() == this)
      in = track->GetPrevEvent(in, STATUS_META, CMidiTempo::kMetaType);
    CMidiTempo* inForce = in != nullptr ? dynamic_cast<CMidiTempo*>(in) : GetMidiDefaultTempo(tempoMeasure);
    if (inForce != nullptr) {
      const long bpm = inForce->GetBPM();
      const long raw = inForce->GetTempo();
      // With 120 bpm in force and values 100 and 150, b0 is 120 and b1 is 180.
      const int b0 = static_cast<int>(line->GetBeginValue() * bpm / 100);
      const int b1 = static_cast<int>(line->GetEndValue() * bpm / 100);
      const long span = e - b;
      const long step = span / 10;
      // A line shorter than ten ticks gives step 0, which would divide by zero below and keep the
      // loop from advancing.
      if (b1 != b0 && step > 0) {
        const long barStart = system->GetStartTime();
        const long barEnd = barStart + system->GetMeasureDuration();
        long base = b;
        // Stays on the line's own grid: with b 0, step 100 and barStart 250, base is 200 and the
        // first event falls at 300.
        if (b < barStart) base = (barStart - b) / step * step + b;
        CMidiTempo* placed = nullptr;
        for (long t = base + step; t <= barEnd && t <= e; t += step) {
          CMidiTempo* event;
          if (it != end) {
            event = static_cast<CMidiTempo*>(*it++);
          } else {
            event = new CMidiTempo(NewMidiID(tempoMeasure));
            GetAddedEvents().insert(it, event);
          }
          event->SetAutomaticGroup(this);
          // For a span of 1000 going from 120 to 180, the event at 300 gets 300 * 60 / 900 + 120 =
          // 140.
          event->SetBPM(static_cast<int32_t>((t - b) * (b1 - b0) / (span - step) + b0));
          track->MoveEvent(event, t, true);
          placed = event;
        }
        // At t = 1000 the formula gives 186, past the end value, so the closing event is
        // overwritten with the raw tempo, which avoids rounding through whole bpm.
        if (e <= barEnd && placed != nullptr) placed->SetTempo(raw);
      }
    }
  }
  RemoveRange(it, end);
  RemoveEventsFromUnusedMeasures();
}
