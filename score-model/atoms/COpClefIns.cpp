/*
 * Creates a clef under a known identifier, so that atoms which name the clef by path find it again
 * after an undo. Execute checks the measure and the identifier, then DoIt builds and inserts the
 * clef.
 */
#include "score-model/atoms/COpClefIns.h"

#include "score-model/atoms/COpClefDel.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"

COpClefIns::COpClefIns(CMeasure* measure, int pos, unsigned int id) : m_nPos(pos), m_nPlace(-1) {
  m_nDepth = 0;
  SetMeasure(measure, m_IDs, m_Pointers);
  m_IDs[PATH_CHUNK] = id;
}

COpClefIns::COpClefIns(const unsigned int* path, int pos, int place) : m_nPos(pos), m_nPlace(place) {
  m_nDepth = 0;
  CopyPath(path);
}

bool COpClefIns::Execute() {
  if (!EnsurePointers() || GetMeasurePtr() == nullptr) return false;
  // One identifier names one object.
  if (GetMeasurePtr()->FindChunkByID(m_IDs[PATH_CHUNK]) != nullptr) return false;
  return DoIt(GetMeasurePtr(), m_nPos, m_IDs[PATH_CHUNK], m_nPlace);
}

COperation* COpClefIns::CreateInverted() {
  auto* inverse = new COpClefDel(m_IDs, m_nPos);
  inverse->SetScore(GetScore());
  return inverse;
}

bool COpClefIns::DoIt(CMeasure* measure, int pos, unsigned int id, int place) {
  if (measure == nullptr) return false;
  auto* clef = new CClefChunk(id);
  // Set before insertion, so the clef enters the measure already at its position.
  clef->SetLogicalPos(pos);
  clef->InsertSelfToMeasure(measure);
  // Place 0 is a real place and moves the clef; -1 leaves it where insertion put it.
  if (place >= 0) measure->MoveToPlaceAmongEquals(clef, place);
  if (CStaff* staff = measure->GetStaff()) staff->RecalculateClefInfo();
  return true;
}
