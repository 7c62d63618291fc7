// The update hints the MIDI views send one another through their document.
#pragma once

enum : long {
  kHintRebuild = 0,
  kHintHighlight = 1,
  kHintPlayTime = 2,
  kHintTrackRemoved = 4,
  kHintTrackRemovedFlag = 5,
  kHintPartRemoved = 7,
  kHintTitle = 8,
  kHintTitle2 = 9,
  kHintSelection = 10,
  kHintSynchronize = 11,
  kHintEditMark = 12,
  kHintPlayReset = 13,
  kHintCount = 14
};
