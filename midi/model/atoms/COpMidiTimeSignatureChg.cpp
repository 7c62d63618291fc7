/*
 * Replaces the meter of one bar as a whole. The atom keeps the bar's path with copies of the old
 * and new data, and finds the bar again at each run.
 */
#include "midi/model/atoms/COpMidiTimeSignatureChg.h"

#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"

// The path ends at the bar and names no track or measure.
COpMidiTimeSignatureChg::COpMidiTimeSignatureChg(CMidiSystem* system, const CMidiTimeSignatureData& data)
    : CMidiAtomOperation(system->GetPart() == nullptr ? nullptr : system->GetPart()->GetMidi()),
      m_Path(MakePath(system->GetPart(), system)),
      m_Old(system->GetSignature()),
      m_New(data) {}

COpMidiTimeSignatureChg::COpMidiTimeSignatureChg(CMidi* midi, const CMidiPath& path,
                                                 const CMidiTimeSignatureData& oldData,
                                                 const CMidiTimeSignatureData& newData)
    : CMidiAtomOperation(midi), m_Path(path), m_Old(oldData), m_New(newData) {}

bool COpMidiTimeSignatureChg::Execute() {
  CMidiPointers pointers;
  if (!FindPointers(m_pMidi, m_Path, pointers) || pointers.m_pSystem == nullptr) return false;
  pointers.m_pSystem->SetSignature(m_New);
  return true;
}

// A change from 4/4 to 3/4 is undone as 3/4 to 4/4, on the same path.
COperation* COpMidiTimeSignatureChg::CreateInverted() {
  return new COpMidiTimeSignatureChg(m_pMidi, m_Path, m_New, m_Old);
}
