/*
 * Replaces the record of a chunk with one held in the atom. Both records are held from
 * construction on; Execute resolves the path down to the chunk and hands m_New to DoIt.
 */
#include "score-model/atoms/COpMidiChunkChg.h"

COpMidiChunkChg::COpMidiChunkChg(CMidiChunk* chunk, const CMidiChunkData& data)
    : m_Old(chunk->GetData()), m_New(data) {
  m_nDepth = 1;
  SetMeasure(chunk->GetMeasure(), m_IDs, m_Pointers);
  SetChunk(PATH_CHUNK, chunk);
}

COpMidiChunkChg::COpMidiChunkChg(const unsigned int* path, const CMidiChunkData& oldData,
                                 const CMidiChunkData& newData)
    : m_Old(oldData), m_New(newData) {
  m_nDepth = 1;
  CopyPath(path);
}

bool COpMidiChunkChg::Execute() {
  if (!EnsurePointers()) return false;
  auto* chunk = dynamic_cast<CMidiChunk*>(GetObjectPtr(PATH_CHUNK));
  if (chunk == nullptr) return false;
  return DoIt(chunk, m_New);
}

COperation* COpMidiChunkChg::CreateInverted() {
  // The path constructor takes the old record first, so m_New goes in as the inverse's old record
  // and m_Old as the one it will set.
  auto* inverse = new COpMidiChunkChg(m_IDs, m_New, m_Old);
  inverse->SetScore(GetScore());
  return inverse;
}

bool COpMidiChunkChg::DoIt(CMidiChunk* chunk, const CMidiChunkData& data) {
  chunk->SetData(data);
  return true;
}
