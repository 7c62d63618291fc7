/*
 * Sets one parameter of a note and lets a run of edits collapse into a single atom that keeps the
 * first old value and the last new one.
 */
#include "score-model/atoms/COpNoteParam.h"

COpNoteParam::COpNoteParam(CNoteBaseChunk* note, ParamType type, int value)
    : m_nType(type), m_New(value), m_Old(note->GetParam(type)) {
  m_nJoinKind = 8;
  SetNotePath(note);
}

COpNoteParam::COpNoteParam(const COpNoteParam& inverseOf, bool)
    : m_nType(inverseOf.m_nType), m_New(inverseOf.m_Old), m_Old(inverseOf.m_New) {
  m_nJoinKind = 8;
  CopyTargetOf(inverseOf);
}

bool COpNoteParam::Execute() { return DoIt(ResolveNote(), m_nType, m_New); }

COperation* COpNoteParam::CreateInverted() { return new COpNoteParam(*this, true); }

bool COpNoteParam::IsJoinableWith(COperation* newer) {
  auto* other = dynamic_cast<COpNoteParam*>(newer);
  // The newer edit must start where this one ended: 60 to 62 joins with 62 to 65 and gives 60 to
  // 65, but not with 61 to 65.
  return other != nullptr && IsTheSameKind(other) && other->m_nType == m_nType && other->m_Old == m_New;
}

bool COpNoteParam::JoinWith(COperation* newer) {
  if (!IsJoinableWith(newer)) return false;
  m_New = static_cast<COpNoteParam*>(newer)->m_New;
  // A successful join takes ownership of the newer atom; after a refusal it still belongs to the
  // caller.
  delete newer;
  return true;
}

bool COpNoteParam::DoIt(CNoteBaseChunk* note, ParamType type, int value) {
  if (note == nullptr) return false;
  note->SetParamDirect(type, value);
  return true;
}
