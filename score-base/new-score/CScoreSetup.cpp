/*
 * Supplies the new-score defaults that need code: a title from the string table, cut to fit, and
 * uniform clefs and signatures.
 */
#include "score-base/new-score/CScoreSetup.h"

namespace {
const unsigned int kIdUntitled = 24613;
}

CScoreSetup::CScoreSetup() {
  m_strTitle.LoadString(kIdUntitled);
  if (m_strTitle.GetLength() > kTitleLength) m_strTitle = m_strTitle.Left(kTitleLength);
}

void CScoreSetup::ZeroClefsAndSignatures() {
  for (int i = 0; i < kMaxStaves; ++i) {
    m_Clefs[i] = 1;
    m_KeySignatures[i] = 0;
  }
}
