// CMappedBitmapButton: a bitmap button whose four pictures are loaded by
// bitmap identifier with the system colour mapping (the chord editor's tool
// buttons). It adds no state of its own and answers CBitmapButton's
// run-time class.
#pragma once

#include "framework/windows/CBitmapButton.h"

class CMappedBitmapButton : public CBitmapButton {
 public:
  CMappedBitmapButton() = default;
  ~CMappedBitmapButton() override = default;

  // Drops the four pictures (up, down, focused, disabled) and loads each
  // identifier that is not 0 with colour mapping; true when all four
  // loaded.
  bool LoadMappedBitmaps(const unsigned int ids[4]);
  // Takes over the dialog item id, loads its pictures and takes the up
  // picture's size; false when the item is missing or the up picture does
  // not load.
  bool AutoLoadMapped(UINT id, const unsigned int ids[4], CWnd* parent);
};
