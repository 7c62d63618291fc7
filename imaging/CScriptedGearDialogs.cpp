/*
 * Each call counts itself and overwrites the last stored arguments before answering from a preset
 * field; level 0 counts as set.
 */
#include "imaging/CScriptedGearDialogs.h"

int CScriptedGearDialogs::AskThreshold(int proposed) {
  ++m_nThresholdAsked;
  m_nLastProposed = proposed;
  return m_nThreshold >= 0 ? m_nThreshold : proposed;
}

int CScriptedGearDialogs::ShowImageInfo(CGear* gear, const CImageInfoFields& fields) {
  ++m_nInfoShown;
  m_pLastGear = gear;
  m_lastInfo = fields;
  return m_nInfoResult;
}
