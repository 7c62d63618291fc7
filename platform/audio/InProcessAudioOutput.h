// Audio output inside the process, for tests and for machines without a
// sound system: 44100 Hz stereo, rendered only when a test pulls frames, so
// that what would be heard can be compared sample by sample.
#pragma once

#include <mutex>
#include <vector>

#include "platform/audio/AudioOutput.h"

namespace plat {

class InProcessAudioOutput : public AudioOutput {
 public:
  int sampleRate() const override { return 44100; }
  int channels() const override { return 2; }
  bool start(Render render) override;
  void stop() override;
  bool isRunning() const override;

  // The next frames from the render callback (interleaved); silence while
  // stopped.
  std::vector<float> pull(size_t frames);

 private:
  mutable std::mutex m_mutex;
  Render m_render;
};

}  // namespace plat
