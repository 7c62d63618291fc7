#include "score-model/atoms/COpClefIns.h"

#include "score-model/atoms/COpClefDel.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"

COpClefIns::COpClefIns(CMeasure* measure, int pos, unsigned int id) : m_nPos(pos) {
  m_nDepth = 0;
  SetMeasure(measure, m_IDs, m_Pointers);
  m_IDs[PATH_CHUNK] = id;
}

COpClefIns::COpClefIns(const unsigned int* path, int pos) : m_nPos(pos) {
  m_nDepth = 0;
  CopyPath(path);
}

bool COpClefIns::Execute() {
  if (!EnsurePointers() || GetMeasurePtr() == nullptr) return false;
  // One identifier names one object.
  if (GetMeasurePtr()->FindChunkByID(m_IDs[PATH_CHUNK]) != nullptr) return false;
  return DoIt(GetMeasurePtr(), m_nPos, m_IDs[PATH_CHUNK]);
}

COperation* COpClefIns::CreateInverted() {
  unsigned int path[PATH_LEVELS];
  for (int level = 0; level < PATH_LEVELS; ++level) path[level] = m_IDs[level];
  auto* inverse = new COpClefDel(path, m_nPos);
  inverse->SetScore(GetScore());
  return inverse;
}

bool COpClefIns::DoIt(CMeasure* measure, int pos, unsigned int id) {
  if (measure == nullptr) return false;
  auto* clef = new CClefChunk(id);
  clef->SetLogicalPos(pos);
  clef->InsertSelfToMeasure(measure);
  if (CStaff* staff = measure->GetStaff()) staff->RecalculateClefInfo();
  return true;
}
