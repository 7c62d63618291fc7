// COpMidiInstrumentBase: the path rule of the atoms that work on one
// instrument of the MIDI model's instrument list: the instrument's
// identifier alone. Identifier 0 names no instrument: it resolves, and the
// atom then changes nothing. Not executable by itself.
#pragma once

#include "midi/model/atoms/CMidiAtomOperation.h"

class CMidiInstrument;

class COpMidiInstrumentBase : public CMidiAtomOperation {
 public:
  COpMidiInstrumentBase(CMidi* midi, unsigned int id) : CMidiAtomOperation(midi), m_nInstrument(id) {}

  void SetInstrument(unsigned int id) { m_nInstrument = id; }
  unsigned int GetInstrumentID() const { return m_nInstrument; }

 protected:
  // False without model or list, or when the list lacks the identifier;
  // true with null for identifier 0.
  bool FindInstrument(CMidiInstrument*& instrument) const;

 private:
  unsigned int m_nInstrument;
};
