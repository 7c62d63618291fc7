/*
 * Changes one barline property chosen by a selector, with no renumbering afterwards.
 */
#include "score-model/atoms/COpBarlineParam.h"

#include "score-model/elements/CBarlineChunk.h"

// Reads the old value through the same selector that Execute writes with, so the barline must not
// be null.
COpBarlineParam::COpBarlineParam(CBarlineChunk* barline, int selector, int value)
    : m_nSelector(selector), m_nOld(barline->GetProperty(selector)), m_nNew(value) {
  SetBarline(barline);
}

COpBarlineParam::COpBarlineParam(unsigned int partId, unsigned int barlineId, int selector, int newValue,
                                 int oldValue)
    : m_nSelector(selector), m_nOld(oldValue), m_nNew(newValue) {
  m_IDs[PATH_PART] = partId;
  m_IDs[PATH_CHUNK] = barlineId;
}

// Does not test the barline, so a caller must pass one that exists.
bool COpBarlineParam::DoIt(CBarlineChunk* barline, int selector, int value) {
  barline->SetPropertyDirect(selector, value);
  return true;
}

COperation* COpBarlineParam::CreateInverted() {
  auto* inverse = new COpBarlineParam(m_IDs[PATH_PART], m_IDs[PATH_CHUNK], m_nSelector, m_nOld, m_nNew);
  inverse->SetScore(m_pScore);
  return inverse;
}

bool COpBarlineParam::Execute() {
  CBarlineChunk* barline = FindBarline();
  // The null test comes first and keeps DoIt from being called without a barline.
  return barline != nullptr && DoIt(barline, m_nSelector, m_nNew);
}
