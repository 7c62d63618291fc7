#include "score-model/structure/CIDRecalculator.h"

#include "operations/CScoreIdGenerator.h"
#include "score-model/structure/CScoreObject.h"
#include "score-model/structure/CScoreObjectList.h"

void CIDRecalculator::operator()(CScoreObjectList& objects) {
  if (m_pGenerator == nullptr) return;
  for (CScoreObject* object : objects)
    if (object != nullptr) object->SetID(m_pGenerator->GetNewID());
}
