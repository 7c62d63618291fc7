/*
 * Moves and resizes a note in a single step, so that one inverse restores both. Execution resolves
 * the note by path, lets the track rework it, then reads back its new place for the inverse.
 */
#include "midi/model/atoms/COpMidiEventTimeDurationChg.h"

#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"

COpMidiEventTimeDurationChg::COpMidiEventTimeDurationChg(CMidiNote* note, long time, long duration)
    : CMidiAtomOperation(MidiOf(note)),
      m_Path(MakeEventPath(note)),
      m_nSystemAfter(m_Path.m_nSystem),
      m_nMeasureAfter(m_Path.m_nMeasure),
      m_nOldTime(note->GetAbsTime()),
      m_nNewTime(time),
      m_nOldDuration(note->GetTotalDuration(MIDI_TIME_PLAYED)),
      m_nNewDuration(duration) {}

COpMidiEventTimeDurationChg::COpMidiEventTimeDurationChg(CMidi* midi, const CMidiPath& path, unsigned int system,
                                                         unsigned int measure, long oldTime, long newTime,
                                                         long oldDuration, long newDuration)
    : CMidiAtomOperation(midi),
      m_Path(path),
      m_nSystemAfter(system),
      m_nMeasureAfter(measure),
      m_nOldTime(oldTime),
      m_nNewTime(newTime),
      m_nOldDuration(oldDuration),
      m_nNewDuration(newDuration) {}

bool COpMidiEventTimeDurationChg::Execute() {
  CMidiPointers pointers;
  if (!FindPointers(m_pMidi, m_Path, pointers) || pointers.m_pTrack == nullptr) return false;
  auto* note = dynamic_cast<CMidiNote*>(pointers.m_pEvent);
  if (note == nullptr) return false;
  pointers.m_pTrack->MoveNote(note, m_nNewTime, m_nNewDuration);
  // The place is read from the same note object after MoveNote; if it is then in no measure, the
  // recorded identifiers stay as they were.
  if (CMidiMeasure* measure = note->GetMeasure()) {
    m_nMeasureAfter = measure->GetID();
    m_nSystemAfter = measure->GetSystem() == nullptr ? MIDI_NO_ID : measure->GetSystem()->GetID();
  }
  return true;
}

// Time 960 to 1920 with length 480 to 240 inverts to 1920 to 960 with 240 to 480, starting from
// the recorded measure.
COperation* COpMidiEventTimeDurationChg::CreateInverted() {
  CMidiPath back = m_Path;
  back.m_nSystem = m_nSystemAfter;
  back.m_nMeasure = m_nMeasureAfter;
  return new COpMidiEventTimeDurationChg(m_pMidi, back, m_Path.m_nSystem, m_Path.m_nMeasure, m_nNewTime, m_nOldTime,
                                         m_nNewDuration, m_nOldDuration);
}
