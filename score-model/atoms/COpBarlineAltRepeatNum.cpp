/*
 * Replaces the whole set of ending numbers at one barline and brings the bar numbering up to date.
 */
#include "score-model/atoms/COpBarlineAltRepeatNum.h"

#include "score-model/elements/CBarlineChunk.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CSystemManager.h"

// The barline must not be null, as its present set is read here.
COpBarlineAltRepeatNum::COpBarlineAltRepeatNum(CBarlineChunk* barline, unsigned long numbers)
    : m_nOld(barline->GetAltRepeatNum()), m_nNew(numbers) {
  SetBarline(barline);
}

COpBarlineAltRepeatNum::COpBarlineAltRepeatNum(unsigned int partId, unsigned int barlineId,
                                               unsigned long newNumbers, unsigned long oldNumbers)
    : m_nOld(oldNumbers), m_nNew(newNumbers) {
  m_IDs[PATH_PART] = partId;
  m_IDs[PATH_CHUNK] = barlineId;
}

// An atom going from 1 (ending 1) to 3 (endings 1 and 2) yields one going from 3 to 1, with the
// same part and barline.
COperation* COpBarlineAltRepeatNum::CreateInverted() {
  auto* inverse = new COpBarlineAltRepeatNum(m_IDs[PATH_PART], m_IDs[PATH_CHUNK], m_nOld, m_nNew);
  inverse->SetScore(m_pScore);
  return inverse;
}

bool COpBarlineAltRepeatNum::Execute() {
  CBarlineChunk* barline = FindBarline();
  if (barline == nullptr) return false;
  // The numbers are a 32-bit set in the model and in the file.
  barline->SetAltRepeatNumDirect(static_cast<unsigned int>(m_nNew));
  // Has to come after the write, so that the numbering works from the new set.
  GetPartPtr()->GetSystemManager()->RenumberBarlines();
  return true;
}
