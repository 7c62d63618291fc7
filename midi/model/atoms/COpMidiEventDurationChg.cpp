/*
 * Changes a note's length through its track, because a longer or shorter note may need more or
 * fewer tied parts in other measures. The result of SetNoteLength is the result of the atom.
 */
#include "midi/model/atoms/COpMidiEventDurationChg.h"

#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiTrack.h"

COpMidiEventDurationChg::COpMidiEventDurationChg(CMidiNote* note, long duration)
    : CMidiAtomOperation(MidiOf(note)),
      m_Path(MakeEventPath(note)),
      m_nOld(note->GetTotalDuration(MIDI_TIME_PLAYED)),
      m_nNew(duration) {}

COpMidiEventDurationChg::COpMidiEventDurationChg(CMidi* midi, const CMidiPath& path, long oldDuration,
                                                 long newDuration)
    : CMidiAtomOperation(midi), m_Path(path), m_nOld(oldDuration), m_nNew(newDuration) {}

bool COpMidiEventDurationChg::Execute() {
  CMidiPointers pointers;
  if (!FindPointers(m_pMidi, m_Path, pointers) || pointers.m_pTrack == nullptr) return false;
  auto* note = dynamic_cast<CMidiNote*>(pointers.m_pEvent);
  if (note == nullptr) return false;
  return pointers.m_pTrack->SetNoteLength(note, m_nNew);
}

// The path is passed on unchanged, so the inverse relies on the note keeping its measure and
// identifier while its length changes.
COperation* COpMidiEventDurationChg::CreateInverted() {
  return new COpMidiEventDurationChg(m_pMidi, m_Path, m_nNew, m_nOld);
}
