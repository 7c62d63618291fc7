/*
 * Inserts a bar into a part at a given index, under a given identifier that the part must not hold
 * yet.
 */
#include "midi/model/atoms/COpMidiSystemIns.h"

#include "midi/model/CMidi.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/atoms/COpMidiSystemDel.h"

COpMidiSystemIns::COpMidiSystemIns(CMidiPart* part, unsigned int id, int index)
    : CMidiAtomOperation(part->GetMidi()), m_nPartID(part->GetID()), m_nID(id), m_nIndex(index) {}

COpMidiSystemIns::COpMidiSystemIns(CMidi* midi, unsigned int partId, unsigned int id, int index)
    : CMidiAtomOperation(midi), m_nPartID(partId), m_nID(id), m_nIndex(index) {}

bool COpMidiSystemIns::Execute() {
  CMidiPart* part = m_pMidi == nullptr ? nullptr : m_pMidi->GetPartByID(m_nPartID);
  if (part == nullptr || part->GetSystemByID(m_nID) != nullptr) return false;
  // An index equal to the bar count is allowed and appends: with 3 bars, 0 to 3 pass and 4 fails.
  if (m_nIndex < 0 || m_nIndex > part->GetNumSystems()) return false;
  CMidiSystem* system = part->InsertNewSystem(m_nID, m_nIndex, false);
  // The index is read back so that the inverse carries the place the bar really got.
  m_nIndex = system->GetIndex();
  return true;
}

COperation* COpMidiSystemIns::CreateInverted() { return new COpMidiSystemDel(m_pMidi, m_nPartID, m_nID, m_nIndex); }
