// The threshold and image-information dialogs as the page-image object asks
// for them: the application installs this (SetGearDialogs) so that grey
// pages loaded with the ask flag offer the threshold dialog.
#pragma once

#include "imaging/IGearDialogs.h"

class CImageToolDialogs : public IGearDialogs {
 public:
  int AskThreshold(int proposed) override;
  int ShowImageInfo(CGear* gear, const CImageInfoFields& fields) override;
};
