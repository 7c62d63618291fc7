#include "score-model/structure/CIDRecalculator.h"

#include "operations/CScoreIdGenerator.h"
#include "score-model/structure/CScoreObject.h"
#include "score-model/structure/CScoreObjectList.h"

bool CIDRecalculator::TakeRun(const CScoreObjectList& objects, unsigned int& first) {
  if (m_pGenerator == nullptr) return false;
  // The batch's identifiers in one run of the generator: one step on its
  // shared counter instead of one for each of a large score's objects.
  unsigned int count = 0;
  for (const CScoreObject* object : objects)
    if (object != nullptr) ++count;
  first = m_pGenerator->TakeIDs(count);
  return true;
}

void CIDRecalculator::operator()(CScoreObjectList& objects) {
  unsigned int id = 0;
  if (!TakeRun(objects, id)) return;
  for (CScoreObject* object : objects)
    if (object != nullptr) object->SetID(id++);
}
