#include "score-model/structure/CIDRecalculator.h"

#include "operations/CScoreIdGenerator.h"
#include "score-model/structure/CScoreObject.h"
#include "score-model/structure/CScoreObjectList.h"

void CIDRecalculator::operator()(CScoreObjectList& objects) {
  if (m_pGenerator == nullptr) return;
  // The batch's identifiers in one run of the generator: one step on its
  // shared counter instead of one for each of a large score's objects.
  unsigned int count = 0;
  for (const CScoreObject* object : objects)
    if (object != nullptr) ++count;
  unsigned int id = m_pGenerator->TakeIDs(count);
  for (CScoreObject* object : objects)
    if (object != nullptr) object->SetID(id++);
}
