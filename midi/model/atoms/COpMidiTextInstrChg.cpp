/*
 * Links an instrument-name event to an instrument. The atom stores identifiers for both links and
 * turns the new one into a pointer only when it runs, so the instrument may be deleted and made
 * again between undo and redo.
 */
#include "midi/model/atoms/COpMidiTextInstrChg.h"

#include "score-base/midi-link/CMidiInstrument.h"
#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiInstrumentNameText.h"
#include "midi/model/atoms/COpMidiEventInstrChg.h"

COpMidiTextInstrChg::COpMidiTextInstrChg(CMidiInstrumentNameText* event, CMidiInstrument* instrument)
    : CMidiAtomOperation(MidiOf(event)),
      m_Path(MakeEventPath(event)),
      m_nOld(COpMidiEventInstrChg::IdOf(event->GetInstrument())),
      m_nNew(COpMidiEventInstrChg::IdOf(instrument)) {}

COpMidiTextInstrChg::COpMidiTextInstrChg(CMidi* midi, const CMidiPath& path, unsigned int oldInstrument,
                                         unsigned int newInstrument)
    : CMidiAtomOperation(midi), m_Path(path), m_nOld(oldInstrument), m_nNew(newInstrument) {}

// The result is always true, so Execute can fail only in its lookups.
bool COpMidiTextInstrChg::DoIt(CMidiInstrumentNameText* event, CMidiInstrument* instrument) {
  event->SetInstrument(instrument);
  return true;
}

bool COpMidiTextInstrChg::Execute() {
  auto* event = FindEvent<CMidiInstrumentNameText>(m_Path);
  if (event == nullptr) return false;
  CMidiInstrument* instrument = nullptr;
  // Identifier 0 skips the lookup and passes null on, which clears the link. Any other identifier
  // must be in the list, or the atom fails before the event is touched.
  if (m_nNew != 0) {
    CInstrumentList* list = m_pMidi->GetInstrumentList();
    instrument = list == nullptr ? nullptr : list->GetInstrumentByID(m_nNew);
    if (instrument == nullptr) return false;
  }
  return DoIt(event, instrument);
}

COperation* COpMidiTextInstrChg::CreateInverted() { return new COpMidiTextInstrChg(m_pMidi, m_Path, m_nNew, m_nOld); }
