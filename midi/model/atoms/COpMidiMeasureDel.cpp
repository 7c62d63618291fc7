/*
 * Finds a measure by its path and takes it out of its track if it holds no events. The path is all
 * that the inverse needs to insert an empty measure again.
 */
#include "midi/model/atoms/COpMidiMeasureDel.h"

#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/atoms/COpMidiMeasureIns.h"

COpMidiMeasureDel::COpMidiMeasureDel(CMidiMeasure* measure)
    : CMidiAtomOperation(measure->GetTrack()->GetPart()->GetMidi()),
      m_Path(MakePath(measure->GetTrack()->GetPart(), measure->GetSystem(), measure->GetTrack(), measure)) {}

COpMidiMeasureDel::COpMidiMeasureDel(CMidi* midi, const CMidiPath& path) : CMidiAtomOperation(midi), m_Path(path) {}

bool COpMidiMeasureDel::Execute() {
  CMidiPointers pointers;
  if (!FindPointers(m_pMidi, m_Path, pointers) || pointers.m_pMeasure == nullptr || pointers.m_pTrack == nullptr)
    return false;
  // The inverse brings back only an empty measure, so events removed along with it would be lost
  // to the undo.
  if (pointers.m_pMeasure->GetNumEvents() > 0) return false;
  return pointers.m_pTrack->RemoveMeasure(pointers.m_pMeasure, false, true);
}

COperation* COpMidiMeasureDel::CreateInverted() { return new COpMidiMeasureIns(m_pMidi, m_Path); }
