/*
 * Moves an event in time through its track and notes where it landed. The path says where the
 * event is before the move, the two After fields where it is afterwards, and the inverse exchanges
 * these places. It should therefore be created after the execution.
 */
#include "midi/model/atoms/COpMidiEventTimeChg.h"

#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/CMidiTrackEvent.h"

COpMidiEventTimeChg::COpMidiEventTimeChg(CMidiTrackEvent* event, long time, bool allowAtBarEnd)
    : CMidiAtomOperation(MidiOf(event)),
      m_Path(MakeEventPath(event)),
      m_nSystemAfter(m_Path.m_nSystem),
      m_nMeasureAfter(m_Path.m_nMeasure),
      m_nOld(event->GetAbsTime()),
      m_nNew(time),
      m_bAllowAtBarEnd(allowAtBarEnd) {}

COpMidiEventTimeChg::COpMidiEventTimeChg(CMidi* midi, const CMidiPath& path, unsigned int system,
                                         unsigned int measure, long oldTime, long newTime, bool allowAtBarEnd)
    : CMidiAtomOperation(midi),
      m_Path(path),
      m_nSystemAfter(system),
      m_nMeasureAfter(measure),
      m_nOld(oldTime),
      m_nNew(newTime),
      m_bAllowAtBarEnd(allowAtBarEnd) {}

bool COpMidiEventTimeChg::Execute() {
  CMidiPointers pointers;
  if (!FindPointers(m_pMidi, m_Path, pointers) || pointers.m_pTrack == nullptr || pointers.m_pEvent == nullptr)
    return false;
  CMidiTrackEvent* event = pointers.m_pEvent;
  pointers.m_pTrack->MoveEvent(event, m_nNew, m_bAllowAtBarEnd);
  if (CMidiMeasure* measure = event->GetMeasure()) {
    m_nMeasureAfter = measure->GetID();
    // Without a bar the path level stays MIDI_NO_ID, and the lookup then goes through the track.
    m_nSystemAfter = measure->GetSystem() == nullptr ? MIDI_NO_ID : measure->GetSystem()->GetID();
  }
  return true;
}

COperation* COpMidiEventTimeChg::CreateInverted() {
  // For a move from measure 3 to 5, the inverse looks in 5 and stores 3, with the two times
  // swapped.
  CMidiPath back = m_Path;
  back.m_nSystem = m_nSystemAfter;
  back.m_nMeasure = m_nMeasureAfter;
  return new COpMidiEventTimeChg(m_pMidi, back, m_Path.m_nSystem, m_Path.m_nMeasure, m_nNew, m_nOld,
                                 m_bAllowAtBarEnd);
}
