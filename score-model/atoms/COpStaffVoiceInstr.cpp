/*
 * Changes the program of one voice of a staff, with 255 standing for "follow the template" in both
 * the old and the new value.
 */
#include "score-model/atoms/COpStaffVoiceInstr.h"

#include "score-model/structure/CStaff.h"

namespace {

// The value that brings the voice back: 255 while it follows its template.
unsigned char CurrentValue(CStaff* staff, int voice) {
  if (staff->IsTemplateInstrument(voice)) return 255;
  return static_cast<unsigned char>(staff->GetInstrumentNumber(voice));
}

}  // namespace

COpStaffVoiceInstr::COpStaffVoiceInstr(CStaff* staff, int voice, unsigned char program)
    : m_nVoice(voice), m_Old(CurrentValue(staff, voice)), m_New(program) {
  SetStaff(staff, m_IDs, m_Pointers);
}

COpStaffVoiceInstr::COpStaffVoiceInstr(unsigned int partId, unsigned int staffId, int voice, unsigned char newValue,
                                       unsigned char oldValue)
    : m_nVoice(voice), m_Old(oldValue), m_New(newValue) {
  m_IDs[PATH_PART] = partId;
  m_IDs[PATH_STAFF] = staffId;
}

bool COpStaffVoiceInstr::DoIt(CStaff* staff, int voice, unsigned char program) {
  // The value 255 is passed on unchanged, so the staff receives the marker itself.
  staff->SetInstrumentNumberDirect(voice, program);
  return true;
}

COperation* COpStaffVoiceInstr::CreateInverted() {
  auto* inverse = new COpStaffVoiceInstr(m_IDs[PATH_PART], m_IDs[PATH_STAFF], m_nVoice, m_Old, m_New);
  inverse->SetScore(m_pScore);
  return inverse;
}

bool COpStaffVoiceInstr::Execute() {
  if (!EnsurePointers() || GetStaffPtr() == nullptr) return false;
  return DoIt(GetStaffPtr(), m_nVoice, m_New);
}
