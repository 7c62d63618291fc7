/*
 * Sets a stem's height and lets consecutive changes of the same stem merge into one undo step.
 */
#include "score-model/atoms/COpStemHeight.h"

#include "score-model/elements/CStemChunk.h"

COpStemHeight::COpStemHeight(CStemChunk* stem, int height) : m_New(height), m_Old(stem->GetNormHeight()) {
  m_nJoinKind = 4;
  SetVoiceChunkPath(stem);
}

COpStemHeight::COpStemHeight(const COpStemHeight& inverseOf, bool) : m_New(inverseOf.m_Old), m_Old(inverseOf.m_New) {
  m_nJoinKind = 4;
  CopyTargetOf(inverseOf);
}

bool COpStemHeight::Execute() { return DoIt(dynamic_cast<CStemChunk*>(ResolveVoiceChunk()), m_New); }

COperation* COpStemHeight::CreateInverted() { return new COpStemHeight(*this, true); }

bool COpStemHeight::IsJoinableWith(COperation* newer) {
  auto* other = dynamic_cast<COpStemHeight*>(newer);
  // Steps join only when they meet: 20 to 25 followed by 25 to 30 becomes 20 to 30.
  return other != nullptr && IsTheSameKind(other) && other->m_Old == m_New;
}

bool COpStemHeight::JoinWith(COperation* newer) {
  if (!IsJoinableWith(newer)) return false;
  m_New = static_cast<COpStemHeight*>(newer)->m_New;
  // On success the newer atom is consumed here and the caller must not use it again; on failure it
  // is left alone.
  delete newer;
  return true;
}

bool COpStemHeight::DoIt(CStemChunk* stem, int height) {
  if (stem == nullptr) return false;
  stem->SetHeightDirect(height);
  // Runs after the height is set, so the notes are placed for the new value.
  stem->ManageNoteSides();
  return true;
}
