/*
 * Exchanges the whole content of a free text, lines and style together. Both versions are held in
 * the atom, so undo does not depend on what the text contains by then.
 */
#include "score-model/atoms/COpTextChangeData.h"

#include "score-model/elements/CTextChunk.h"

COpTextChangeData::COpTextChangeData(CTextChunk* chunk, const CTextData& data) : m_New(data), m_Old(chunk->GetData()) {
  m_nDepth = 1;
  SetMeasure(chunk->GetMeasure(), m_IDs, m_Pointers);
  SetChunk(PATH_CHUNK, chunk);
}

COpTextChangeData::COpTextChangeData(const unsigned int* path, const CTextData& newData, const CTextData& oldData)
    : m_New(newData), m_Old(oldData) {
  m_nDepth = 1;
  CopyPath(path);
}

bool COpTextChangeData::Execute() {
  if (!EnsurePointers()) return false;
  auto* chunk = dynamic_cast<CTextChunk*>(GetObjectPtr(PATH_CHUNK));
  // Nothing is written when the path no longer leads to a text.
  if (chunk == nullptr) return false;
  chunk->SetDataDirect(m_New);
  return true;
}

COperation* COpTextChangeData::CreateInverted() {
  auto* inverse = new COpTextChangeData(m_IDs, m_Old, m_New);
  inverse->SetScore(GetScore());
  return inverse;
}
