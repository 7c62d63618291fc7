// CMidiEventValueAtom: the shape shared by the atoms that change one value
// of one event (a key, an offset, a number, a byte string, a text): the
// event's path, the old and the new value. Execute finds the event again by
// its path and sets the new value (false, changing nothing, when the path no
// longer resolves to an event of the class); the inverse is the same atom
// with old and new swapped. TAtom supplies `static TValue Get(const TEvent*)`
// and `static void Set(TEvent*, const TValue&)`.
#pragma once

#include "midi/model/atoms/CMidiAtomOperation.h"

template <class TAtom, class TEvent, class TValue>
class CMidiEventValueAtom : public CMidiAtomOperation {
 public:
  CMidiEventValueAtom(TEvent* event, const TValue& newValue)
      : CMidiAtomOperation(MidiOf(event)), m_Path(MakeEventPath(event)), m_Old(TAtom::Get(event)), m_New(newValue) {}
  CMidiEventValueAtom(CMidi* midi, const CMidiPath& path, const TValue& oldValue, const TValue& newValue)
      : CMidiAtomOperation(midi), m_Path(path), m_Old(oldValue), m_New(newValue) {}

  bool Execute() override {
    auto* event = FindEvent<TEvent>(m_Path);
    if (event == nullptr) return false;
    TAtom::Set(event, m_New);
    return true;
  }
  COperation* CreateInverted() override { return new TAtom(m_pMidi, m_Path, m_New, m_Old); }

 private:
  CMidiPath m_Path;
  TValue m_Old;
  TValue m_New;
};
