/*
 * Replaces a tuplet's ratio and text in one step. Both sets of values live in the atom, and the
 * inverse is a copy aimed at the same tuplet with the sets exchanged.
 */
#include "score-model/atoms/COpTupletSetData.h"

#include "score-model/elements/CTupletChunkData.h"

// The old ratio comes from the stored fields; a null tuplet gives zeros and an empty text.
COpTupletSetData::COpTupletSetData(CTupletChunkData* tuplet, int actual, int normal, const std::string& text)
    : m_nActual(actual),
      m_nNormal(normal),
      m_strText(text),
      m_nOldActual(tuplet != nullptr ? tuplet->GetActualField() : 0),
      m_nOldNormal(tuplet != nullptr ? tuplet->GetNormalField() : 0),
      m_strOldText(tuplet != nullptr ? tuplet->GetText() : std::string()) {
  SetLongChunkPath(tuplet);
}

COpTupletSetData::COpTupletSetData(const COpTupletSetData& inverseOf, bool)
    : m_nActual(inverseOf.m_nOldActual),
      m_nNormal(inverseOf.m_nOldNormal),
      m_strText(inverseOf.m_strOldText),
      m_nOldActual(inverseOf.m_nActual),
      m_nOldNormal(inverseOf.m_nNormal),
      m_strOldText(inverseOf.m_strText) {
  CopyTargetOf(inverseOf);
}

bool COpTupletSetData::Execute() {
  auto* tuplet = dynamic_cast<CTupletChunkData*>(ResolveLongChunk());
  // Checked before SetData, so a failed lookup changes neither ratio nor text.
  if (tuplet == nullptr) return false;
  tuplet->SetData(m_nActual, m_nNormal, m_strText.c_str());
  return true;
}

COperation* COpTupletSetData::CreateInverted() { return new COpTupletSetData(*this, true); }
