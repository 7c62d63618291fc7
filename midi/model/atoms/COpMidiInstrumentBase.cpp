/*
 * Resolves an instrument identifier through the model's list, with null output on failure.
 */
#include "midi/model/atoms/COpMidiInstrumentBase.h"

#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidi.h"

bool COpMidiInstrumentBase::FindInstrument(CMidiInstrument*& instrument) const {
  instrument = nullptr;
  CInstrumentList* list = m_pMidi == nullptr ? nullptr : m_pMidi->GetInstrumentList();
  if (list == nullptr) return false;
  // Checked after the list, so even identifier 0 fails without one.
  if (m_nInstrument == 0) return true;
  instrument = list->GetInstrumentByID(m_nInstrument);
  return instrument != nullptr;
}
