/*
 * Plays a render callback through ALSA from a dedicated thread. Starting opens the device and
 * launches the thread, which alternates between rendering a block under the mutex and writing it
 * out unlocked. Stopping raises a flag, joins the thread and only then closes the device.
 */
#include "platform/audio/internal/AlsaAudioOutput.h"

#include <alsa/asoundlib.h>

#include <vector>

namespace plat {

namespace {
constexpr size_t kFrames = 256;  // about 6 ms a block
void silentAudioErrors(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

AlsaAudioOutput::~AlsaAudioOutput() { stop(); }

bool AlsaAudioOutput::start(Render render) {
  if (!render) return false;
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_pcm) {
    m_render = std::move(render);
    return true;
  }
  snd_lib_error_set_handler(silentAudioErrors);
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return false;
  // Resampling is allowed (1) and the latency asked for is 50000 microseconds, or 50 ms.
  if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_FLOAT_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 2, 44100, 1, 50000) < 0) {
    snd_pcm_close(pcm);
    return false;
  }
  m_pcm = pcm;
  m_render = std::move(render);
  // An earlier stop leaves the flag set, which would end the new thread at once.
  m_stop = false;
  m_thread = std::thread([this] { Play(); });
  return true;
}

void AlsaAudioOutput::stop() {
  std::thread thread;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pcm) return;
    m_stop = true;
    thread = std::move(m_thread);
  }
  // Joined without the mutex: Play takes it for each block, so waiting while holding it would
  // deadlock.
  if (thread.joinable()) thread.join();
  std::lock_guard<std::mutex> lock(m_mutex);
  snd_pcm_close(static_cast<snd_pcm_t*>(m_pcm));
  m_pcm = nullptr;
  m_render = nullptr;
}

bool AlsaAudioOutput::isRunning() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_pcm != nullptr;
}

void AlsaAudioOutput::Play() {
  std::vector<float> block(kFrames * 2);
  auto* pcm = static_cast<snd_pcm_t*>(m_pcm);
  while (!m_stop) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      std::fill(block.begin(), block.end(), 0.0f);
      if (m_render) m_render(block.data(), kFrames);
    }
    snd_pcm_sframes_t n = snd_pcm_writei(pcm, block.data(), kFrames);
    // Recovers from an underrun or a suspend so that later blocks can play; the failed block is
    // not written again.
    if (n < 0) snd_pcm_recover(pcm, int(n), 1);
  }
  snd_pcm_drop(pcm);
}

}  // namespace plat
