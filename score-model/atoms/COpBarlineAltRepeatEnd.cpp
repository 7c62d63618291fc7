/*
 * Switches the end mark of a volta on or off at one barline and brings the bar numbering up to
 * date.
 */
#include "score-model/atoms/COpBarlineAltRepeatEnd.h"

#include "score-model/elements/CBarlineChunk.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CSystemManager.h"

COpBarlineAltRepeatEnd::COpBarlineAltRepeatEnd(CBarlineChunk* barline, bool end)
    : m_bOld(barline->GetAltRepeatEnd()), m_bNew(end) {
  SetBarline(barline);
}

COpBarlineAltRepeatEnd::COpBarlineAltRepeatEnd(unsigned int partId, unsigned int barlineId, bool newEnd,
                                               bool oldEnd)
    : m_bOld(oldEnd), m_bNew(newEnd) {
  m_IDs[PATH_PART] = partId;
  m_IDs[PATH_CHUNK] = barlineId;
}

// The raw form takes the new value first, so the old one is passed in that place.
COperation* COpBarlineAltRepeatEnd::CreateInverted() {
  auto* inverse = new COpBarlineAltRepeatEnd(m_IDs[PATH_PART], m_IDs[PATH_CHUNK], m_bOld, m_bNew);
  inverse->SetScore(m_pScore);
  return inverse;
}

bool COpBarlineAltRepeatEnd::Execute() {
  CBarlineChunk* barline = FindBarline();
  if (barline == nullptr) return false;
  barline->SetAltRepeatEndDirect(m_bNew);
  // Renumbering follows the write so that it sees the changed mark; it does not run when the
  // barline is missing.
  GetPartPtr()->GetSystemManager()->RenumberBarlines();
  return true;
}
