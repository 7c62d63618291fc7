/*
 * Shifts the played time and velocity of notes by random amounts and keeps their displayed values.
 * RecalculateFirst walks the score measure voice by voice, passes each note that does not continue
 * a tie to ModifyNote, then has ModifyTiedNotes line up the rest of the tie chain behind it. The
 * offsets all come from one generator, so the order of the walk decides which note gets which
 * draw.
 */
#include "midi/model/CMidiRandomStyle.h"

#include <cmath>
#include <ctime>

#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/CScore2Midi.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CNoteBaseChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"

namespace {

// A draw scaled to [-1, 1).
double Scaled(unsigned long draw) { return 2.0 * static_cast<double>(draw) * std::ldexp(1.0, -31) - 1.0; }

bool HasStem(const CMeasureChunk* chunk) {
  auto* event = dynamic_cast<const CVerticalEventChunk*>(chunk);
  if (event == nullptr) return false;
  for (int voice = 0; voice < VE_VOICE_COUNT; ++voice)
    if (dynamic_cast<CStemChunk*>(event->GetStem(voice)) != nullptr) return true;
  return false;
}

}  // namespace

CMidiRandomStyle::CMidiRandomStyle(unsigned int timeRange, unsigned int velocityRange)
    : CMidiRandomStyle(timeRange, velocityRange, static_cast<unsigned int>(std::time(nullptr))) {}

CMidiRandomStyle::CMidiRandomStyle(unsigned int timeRange, unsigned int velocityRange, unsigned int seed)
    : CMidiStyle(MIDI_GROUP_RANDOM), m_nTimeRange(timeRange), m_nVelocityRange(velocityRange), m_Generator(seed) {}

// Scaled divides by 2^31, so a draw must stay below that to land in [-1, 1); the shift brings a
// 32-bit generator value under it.
unsigned long CMidiRandomStyle::Draw() { return static_cast<unsigned long>(m_Generator() >> 1); }

long CMidiRandomStyle::TimeOffset(unsigned long draw, unsigned int range) {
  const double x = Scaled(draw);
  const double sign = x >= 0 ? 1.0 : -1.0;
  // Squaring while keeping the sign makes small shifts more likely than large ones. With range
  // 100, x = 0.5 gives 25 and x = -0.5 gives -25; the cast drops any fraction.
  return static_cast<long>(x * sign * x * range);
}

long CMidiRandomStyle::VelocityOffset(unsigned long draw, unsigned int range) {
  const double y = Scaled(draw);
  const double sign = y > 0 ? 1.0 : -1.0;
  // The range works as a percentage of 127: at 100 the offset can reach -127, and at 20 a y of 0.5
  // gives 6.35, cut to 6.
  return static_cast<long>(y * sign * 1.27 * y * range);
}

void CMidiRandomStyle::MarkMeasureForRecalculation(CMidiMeasure* measure) {
  if (measure == nullptr) return;
  measure->MarkForRecalculation(false);
  CMeasure* score = measure->GetCorrespondingScoreMeasure();
  if (score == nullptr) return;
  // A stem in the first event marks the measure before, and one in the last event the measure
  // after, since tie chains can cross those bar lines.
  if (measure->GetPrevMeasure() != nullptr && HasStem(score->GetFirstChunk(CVerticalEventChunk::kType)))
    measure->GetPrevMeasure()->MarkForRecalculation(false);
  if (measure->GetNextMeasure() != nullptr && HasStem(score->GetLastChunk(CVerticalEventChunk::kType)))
    measure->GetNextMeasure()->MarkForRecalculation(false);
}

void CMidiRandomStyle::RecalculateFirst(CMidiMeasure* measure) {
  if (measure == nullptr || measure->GetTrack() == nullptr) return;
  CMeasure* score = measure->GetCorrespondingScoreMeasure();
  if (score == nullptr) return;
  CMidiTrack& track = *measure->GetTrack();
  for (int voice = 0; voice < VE_VOICE_COUNT; ++voice) {
    for (CMeasureChunk* chunk : score->GetChunks()) {
      auto* event = dynamic_cast<CVerticalEventChunk*>(chunk);
      CDurationChunk* stem = event != nullptr ? event->GetStem(voice) : nullptr;
      if (stem == nullptr) continue;
      for (CNoteBaseChunk* note = stem->GetFirstNote(); note != nullptr; note = stem->GetNextNote(note)) {
        CMidiNote* midiNote = CScore2Midi::Twin<CMidiNote>(note);
        // Later notes of a tie chain are skipped because the chain's first note places them; a
        // draw of their own would pull the chain apart.
        if (midiNote == nullptr || midiNote->GetPrevTiedNote() != nullptr) continue;
        ModifyNote(track, *midiNote);
        if (midiNote->GetNextTiedNote() != nullptr) ModifyTiedNotes(track, *midiNote);
      }
    }
  }
  SortAddedEvents();
}

void CMidiRandomStyle::ModifyNote(CMidiTrack& track, CMidiNote& note) {
  // Both draws are taken before any early return, so a note left unchanged still uses up two
  // numbers.
  const long timeOffset = TimeOffset(Draw(), m_nTimeRange);
  const long velocityOffset = VelocityOffset(Draw(), m_nVelocityRange);
  const long time = note.GetTime(MIDI_TIME_PLAYED) + timeOffset;
  long velocity = note.GetVelocity(MIDI_TIME_PLAYED) + velocityOffset;
  CMidiMeasure* measure = note.GetMeasure();
  CMidiSystem* system = measure != nullptr ? measure->GetSystem() : nullptr;
  if (system == nullptr) return;
  // A time before the bar is mirrored back into it: 5 with offset -12 becomes 7. One at or past
  // the bar's end leaves the note wholly unchanged, velocity included.
  const long reflected = time < 0 ? -time : time;
  if (reflected >= system->GetMeasureDuration()) return;
  if (velocity < 0) velocity = 0;
  if (velocity > 127) velocity = 127;
  // The displayed values are read before the move and written back last, so that only playback
  // changes.
  const long displayTime = note.GetTime(MIDI_TIME_DISPLAY);
  const int displayVelocity = note.GetVelocity(MIDI_TIME_DISPLAY);
  track.MoveNotePreserveTies(&note, system->GetStartTime() + reflected);
  note.SetVelocity(static_cast<int>(velocity), false);
  note.SetDisplayTime(displayTime);
  note.SetDisplayVelocity(displayVelocity, false);
}

void CMidiRandomStyle::ModifyTiedNotes(CMidiTrack& track, CMidiNote& note) {
  // Needs the first note already in its final place. If that starts at 970 and lasts 480, the next
  // starts at 1450; if this one lasts 240, the third starts at 1690. All take the first note's
  // played velocity.
  long position = note.GetAbsTime() + note.GetDuration(MIDI_TIME_PLAYED);
  for (CMidiNote* tied = note.GetNextTiedNote(); tied != nullptr; tied = tied->GetNextTiedNote()) {
    const long displayTime = tied->GetTime(MIDI_TIME_DISPLAY);
    const int displayVelocity = tied->GetVelocity(MIDI_TIME_DISPLAY);
    track.MoveNotePreserveTies(tied, position);
    tied->SetVelocity(note.GetVelocity(MIDI_TIME_PLAYED), false);
    tied->SetDisplayTime(displayTime);
    tied->SetDisplayVelocity(displayVelocity, false);
    position += tied->GetDuration(MIDI_TIME_PLAYED);
  }
}
