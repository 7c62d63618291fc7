/*
 * Removes a bar from its part once no measure is left in it, and notes its index for the
 * reinsertion.
 */
#include "midi/model/atoms/COpMidiSystemDel.h"

#include "midi/model/CMidi.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/atoms/COpMidiSystemIns.h"

COpMidiSystemDel::COpMidiSystemDel(CMidiSystem* system)
    : CMidiAtomOperation(system->GetPart()->GetMidi()),
      m_nPartID(system->GetPart()->GetID()),
      m_nID(system->GetID()),
      m_nIndex(system->GetIndex()) {}

COpMidiSystemDel::COpMidiSystemDel(CMidi* midi, unsigned int partId, unsigned int id, int index)
    : CMidiAtomOperation(midi), m_nPartID(partId), m_nID(id), m_nIndex(index) {}

// A measure slot may be null, so the slots are checked one by one; their number alone does not
// tell whether the bar is empty.
bool COpMidiSystemDel::Execute() {
  CMidiPart* part = m_pMidi == nullptr ? nullptr : m_pMidi->GetPartByID(m_nPartID);
  CMidiSystem* system = part == nullptr ? nullptr : part->GetSystemByID(m_nID);
  if (system == nullptr) return false;
  // Measures would be left naming a deleted bar.
  for (int slot = 0; slot < system->GetNumMeasures(); ++slot)
    if (system->GetMeasure(static_cast<unsigned int>(slot)) != nullptr) return false;
  // The bar may have moved since the atom was built: noted at 4 and now at 5, it goes back to 5.
  m_nIndex = system->GetIndex();
  part->RemoveSystem(system, false);
  delete system;
  return true;
}

COperation* COpMidiSystemDel::CreateInverted() { return new COpMidiSystemIns(m_pMidi, m_nPartID, m_nID, m_nIndex); }
