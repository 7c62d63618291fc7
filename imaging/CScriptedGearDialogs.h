// The page-image object's dialogs with scripted answers, standing in for the
// application shell's threshold and image-information dialogs until those
// are built: the threshold dialog answers the scripted level (or the
// proposed one when none is set), the information dialog records what it
// was shown and answers the scripted result.
#pragma once

#include "imaging/IGearDialogs.h"

class CScriptedGearDialogs : public IGearDialogs {
 public:
  int AskThreshold(int proposed) override;
  int ShowImageInfo(CGear* gear, const CImageInfoFields& fields) override;

  int m_nThreshold = -1;  // the level answered; -1: the proposed one
  int m_nInfoResult = 1;  // what the information dialog answers (1 OK)
  // What the dialogs were asked.
  int m_nThresholdAsked = 0;
  int m_nLastProposed = -1;
  int m_nInfoShown = 0;
  CGear* m_pLastGear = nullptr;
  CImageInfoFields m_lastInfo;
};
