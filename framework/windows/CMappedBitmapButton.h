// CMappedBitmapButton: a bitmap button whose four pictures are loaded by
// bitmap identifier, through loading members that belong to the dialogs
// that use it (the chord editors). It adds no state of its own and answers
// CBitmapButton's run-time class.
#pragma once

#include "framework/windows/CBitmapButton.h"

class CMappedBitmapButton : public CBitmapButton {
 public:
  CMappedBitmapButton() = default;
  ~CMappedBitmapButton() override = default;
};
