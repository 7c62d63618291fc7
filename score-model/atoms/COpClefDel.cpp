/*
 * Removes a clef and remembers enough to recreate it. Execute resolves the path, notes the clef's
 * place, drops the cached pointers and lets DoIt destroy the clef. CreateInverted needs that
 * place, so it gives an exact reversal only after Execute has run.
 */
#include "score-model/atoms/COpClefDel.h"

#include "score-model/atoms/COpClefIns.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"

COpClefDel::COpClefDel(CClefChunk* clef) : m_nPos(clef->GetLogicalPos()), m_nPlace(-1) {
  m_nDepth = 1;
  SetMeasure(clef->GetMeasure(), m_IDs, m_Pointers);
  SetChunk(PATH_CHUNK, clef);
}

COpClefDel::COpClefDel(const unsigned int* path, int pos) : m_nPos(pos), m_nPlace(-1) {
  m_nDepth = 1;
  CopyPath(path);
}

bool COpClefDel::Execute() {
  if (!EnsurePointers()) return false;
  auto* clef = dynamic_cast<CClefChunk*>(GetObjectPtr(PATH_CHUNK));
  if (clef == nullptr) return false;
  // Must be read while the clef is still in the measure; without a measure it stays -1, meaning no
  // particular place.
  m_nPlace = clef->GetMeasure() != nullptr ? clef->GetMeasure()->GetPlaceAmongEquals(clef) : -1;
  // The clef is destroyed: the cache must not keep it.
  RemovePointers();
  return DoIt(clef);
}

COperation* COpClefDel::CreateInverted() {
  auto* inverse = new COpClefIns(m_IDs, m_nPos, m_nPlace);
  inverse->SetScore(GetScore());
  return inverse;
}

bool COpClefDel::DoIt(CClefChunk* clef) {
  // Fetched first, because the clef no longer exists when the staff is recalculated.
  CStaff* staff = clef->GetStaff();
  if (CMeasure* measure = clef->GetMeasure())
    clef->RemoveSelfFromMeasure(measure, true, nullptr);
  else
    delete clef;
  if (staff != nullptr) staff->RecalculateClefInfo();
  return true;
}
