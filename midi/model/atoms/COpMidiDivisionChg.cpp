/*
 * Switches the whole model to another division and remembers the former one for the way back.
 */
#include "midi/model/atoms/COpMidiDivisionChg.h"

#include "midi/model/CMidi.h"

COpMidiDivisionChg::COpMidiDivisionChg(CMidi* midi, long division)
    : CMidiAtomOperation(midi), m_nOld(midi == nullptr ? 0 : midi->GetDivision()), m_nNew(division) {}

COpMidiDivisionChg::COpMidiDivisionChg(CMidi* midi, long oldDivision, long newDivision)
    : CMidiAtomOperation(midi), m_nOld(oldDivision), m_nNew(newDivision) {}

bool COpMidiDivisionChg::Execute() {
  // A division of zero or less is refused before the model is touched, and so is an atom without a
  // model.
  if (m_pMidi == nullptr || m_nNew <= 0) return false;
  m_pMidi->ChangeDivision(m_nNew);
  return true;
}

COperation* COpMidiDivisionChg::CreateInverted() { return new COpMidiDivisionChg(m_pMidi, m_nNew, m_nOld); }
