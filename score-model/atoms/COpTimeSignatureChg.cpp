/*
 * Changes the numbers and the show-change flag of a time signature. The path keeps a bar and not
 * the signature, so Execute changes whichever signature is in force in that bar when it runs.
 */
#include "score-model/atoms/COpTimeSignatureChg.h"

#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/structure/CSystem.h"

COpTimeSignatureChg::COpTimeSignatureChg(CTimeSignatureChunk* time, int num, int den, bool showChange)
    : m_nNum(num), m_nDen(den), m_bShow(showChange), m_nOldNum(0), m_nOldDen(0), m_bOldShow(time->GetShowChange()) {
  time->GetNumDenom(m_nOldNum, m_nOldDen);
  // A symbol is told by its stored denominator of 0. That 0 replaces whatever GetNumDenom
  // supplied, so that the inverse hands 0 back to Set.
  if (time->GetDenominator() == 0) m_nOldDen = 0;
  m_nDepth = 0;
  SetSystem(time->GetFirstSystem(), m_IDs, m_Pointers, true);
}

COpTimeSignatureChg::COpTimeSignatureChg(const unsigned int* path, int num, int den, bool showChange, int oldNum,
                                         int oldDen, bool oldShowChange)
    : m_nNum(num), m_nDen(den), m_bShow(showChange), m_nOldNum(oldNum), m_nOldDen(oldDen), m_bOldShow(oldShowChange) {
  m_nDepth = 0;
  CopyPath(path);
}

bool COpTimeSignatureChg::Execute() {
  if (!EnsurePointers() || GetSystemPtr() == nullptr) return false;
  CTimeSignatureChunk* time = GetSystemPtr()->GetTimeSignature();
  return time != nullptr && DoIt(time, m_nNum, m_nDen, m_bShow);
}

COperation* COpTimeSignatureChg::CreateInverted() {
  // The old three values come first, as the inverse's new ones.
  auto* inverse = new COpTimeSignatureChg(m_IDs, m_nOldNum, m_nOldDen, m_bOldShow, m_nNum, m_nDen, m_bShow);
  inverse->SetScore(GetScore());
  return inverse;
}

bool COpTimeSignatureChg::DoIt(CTimeSignatureChunk* time, int num, int den, bool showChange) {
  time->Set(num, den, showChange);
  return true;
}
