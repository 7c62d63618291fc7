/*
 * Makes an empty measure and puts it into its track at the place that belongs to the given bar.
 */
#include "midi/model/atoms/COpMidiMeasureIns.h"

#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/atoms/COpMidiMeasureDel.h"

COpMidiMeasureIns::COpMidiMeasureIns(CMidiTrack* track, CMidiSystem* system, unsigned int id)
    : CMidiAtomOperation(track->GetPart()->GetMidi()), m_Path(MakePath(track->GetPart(), system, track)) {
  // MakePath was given no measure, so the identifier of the new one is filled in here.
  m_Path.m_nMeasure = id;
}

COpMidiMeasureIns::COpMidiMeasureIns(CMidi* midi, const CMidiPath& path) : CMidiAtomOperation(midi), m_Path(path) {}

bool COpMidiMeasureIns::Execute() {
  CMidiPath owners = m_Path;
  // The measure does not exist yet, so the owners are looked up without it; m_Path keeps the
  // identifier for the new measure and for the inverse.
  owners.m_nMeasure = MIDI_NO_ID;
  CMidiPointers pointers;
  if (!FindPointers(m_pMidi, owners, pointers) || pointers.m_pSystem == nullptr || pointers.m_pTrack == nullptr)
    return false;
  if (pointers.m_pSystem->GetMeasureByTrack(pointers.m_pTrack) != nullptr) return false;
  auto* measure = new CMidiMeasure(m_Path.m_nMeasure);
  if (!pointers.m_pTrack->InsertMeasure(pointers.m_pTrack->GetPlaceForSystem(pointers.m_pSystem), measure,
                                        pointers.m_pSystem)) {
    // The track refused the measure, so it still belongs to this method.
    delete measure;
    return false;
  }
  return true;
}

COperation* COpMidiMeasureIns::CreateInverted() { return new COpMidiMeasureDel(m_pMidi, m_Path); }
