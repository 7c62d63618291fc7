#include "recognition/driver/CLocScoreCreator.h"

#include "operations/CScoreIdGenerator.h"
#include "score-model/structure/CScore.h"

CLocScoreCreator::CLocScoreCreator(CScore* pageScore, ILyricDictionary* dictionary)
    : m_pScore(pageScore), m_pDictionary(dictionary) {}

CLocScoreCreator::~CLocScoreCreator() = default;

void CLocScoreCreator::BeginPart() {
  if (!m_pScore) return;
  // The page score numbers its objects from 1; the merge renumbers them.
  unsigned ids[6];
  unsigned next = 1;
  for (int p = 0; p < m_pScore->GetNumOfParts(); ++p) next += 6;
  for (unsigned& id : ids) id = next++;
  m_pScore->InsertPart(m_pScore->GetNumOfParts(), ids[0], ids[1], ids[2], ids[3], ids[4], ids[5]);
  m_bInPart = true;
}

void CLocScoreCreator::EndPart() { m_bInPart = false; }
