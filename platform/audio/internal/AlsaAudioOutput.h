// The machine's audio output on ALSA's default PCM device: 44100 Hz stereo,
// a thread of its own pulling frames from the render callback. Starting
// fails (false) on a machine without a sound device.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/audio/AudioOutput.h"

namespace plat {

class AlsaAudioOutput : public AudioOutput {
 public:
  ~AlsaAudioOutput() override;
  int sampleRate() const override { return 44100; }
  int channels() const override { return 2; }
  bool start(Render render) override;
  void stop() override;
  bool isRunning() const override;

 private:
  void Play();

  mutable std::mutex m_mutex;
  Render m_render;
  void* m_pcm = nullptr;  // snd_pcm_t
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
};

}  // namespace plat
