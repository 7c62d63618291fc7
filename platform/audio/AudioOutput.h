// Audio output, as the platform factory hands it out: a stream of
// interleaved 32-bit float frames at a fixed rate, filled by a render
// callback that the output calls whenever it needs more. This is the least
// that choosing an output needs; playback widens it as it comes.
#pragma once

#include <cstddef>
#include <functional>

namespace plat {

class AudioOutput {
 public:
  // Fills frames * channels() samples, interleaved.
  using Render = std::function<void(float* samples, size_t frames)>;

  virtual ~AudioOutput() = default;
  virtual int sampleRate() const = 0;
  virtual int channels() const = 0;
  // Starts calling render; false when the output cannot play. Starting a
  // running output replaces its render callback.
  virtual bool start(Render render) = 0;
  virtual void stop() = 0;
  virtual bool isRunning() const = 0;
};

}  // namespace plat
