/*
 * Replaces a metronome mark's data as one set, keeping the former set for the inverse. The mark
 * itself is found again through its path at execution.
 */
#include "score-model/atoms/COpTempoMarkData.h"

#include "score-model/elements/CTempoMarkChunk.h"

COpTempoMarkData::COpTempoMarkData(CTempoMarkChunk* mark, QVF_DURATION duration, int dots, int value, bool display)
    : m_New{duration, dots, value, display}, m_Old{QVF_QUARTER, 0, 0, mark->IsDisplayed()} {
  // Overwrites the placeholder quarter and zeros set above. The display flag is not among these
  // arguments, so it was read separately.
  mark->GetData(m_Old.duration, m_Old.dots, m_Old.value);
  m_nDepth = 1;
  SetMeasure(mark->GetMeasure(), m_IDs, m_Pointers);
  SetChunk(PATH_CHUNK, mark);
}

COpTempoMarkData::COpTempoMarkData(const unsigned int* path, const Data& newData, const Data& oldData)
    : m_New(newData), m_Old(oldData) {
  m_nDepth = 1;
  CopyPath(path);
}

bool COpTempoMarkData::Execute() {
  if (!EnsurePointers()) return false;
  // An object of another type casts to null and is left unchanged.
  auto* mark = dynamic_cast<CTempoMarkChunk*>(GetObjectPtr(PATH_CHUNK));
  if (mark == nullptr) return false;
  mark->SetData(m_New.duration, m_New.dots, m_New.value, m_New.display);
  return true;
}

COperation* COpTempoMarkData::CreateInverted() {
  auto* inverse = new COpTempoMarkData(m_IDs, m_Old, m_New);
  inverse->SetScore(GetScore());
  return inverse;
}
