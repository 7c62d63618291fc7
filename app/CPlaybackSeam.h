// CPlaybackSeam: playback as the application starts and ends it: the
// playback target over the main window, the timer engine with its device
// manager (the built-in synthesiser plays through the General MIDI
// SoundFont; a machine without a sound device plays silently), the
// instrument manager, and the hand-over of both to the MIDI model.
#pragma once

#include "app/AppSeams.h"

class CPlaybackSeam : public IPlaybackSeam {
 public:
  void Start() override;
  void Stop() override;
  bool PreTranslateMessage(const MSG* msg) override;
};
