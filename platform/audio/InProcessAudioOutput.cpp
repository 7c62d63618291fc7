/*
 * Holds a render callback under a mutex and runs it on the caller's thread when frames are pulled;
 * a stored callback is what counts as running.
 */
#include "platform/audio/InProcessAudioOutput.h"

namespace plat {

bool InProcessAudioOutput::start(Render render) {
  if (!render) return false;
  std::lock_guard<std::mutex> lock(m_mutex);
  m_render = std::move(render);
  return true;
}

void InProcessAudioOutput::stop() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_render = nullptr;
}

bool InProcessAudioOutput::isRunning() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return bool(m_render);
}

std::vector<float> InProcessAudioOutput::pull(size_t frames) {
  std::vector<float> samples(frames * size_t(channels()), 0.0f);
  std::lock_guard<std::mutex> lock(m_mutex);
  // Runs with the mutex held, so the callback must not call back into this output.
  if (m_render && frames > 0) m_render(samples.data(), frames);
  return samples;
}

}  // namespace plat
