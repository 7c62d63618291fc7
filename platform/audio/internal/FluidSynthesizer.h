// The built-in synthesiser on FluidSynth, playing through an audio output
// that pulls its samples; Render pulls them directly.
#pragma once

#include "platform/audio/AudioOutput.h"
#include "platform/audio/Synthesizer.h"

namespace plat {

// Keeps the FluidSynth handles behind Impl, so that users of this header need no FluidSynth
// header.
class FluidSynthesizer : public Synthesizer {
 public:
  ~FluidSynthesizer() override;
  // The caller owns the result but not `output`, which must outlive it if started. A null output
  // means 44100 Hz and Render only; one without two channels is never started.
  static FluidSynthesizer* Create(const std::string& soundFont, AudioOutput* output);

  bool NoteOn(int channel, int note, int velocity) override;
  bool NoteOff(int channel, int note) override;
  bool Controller(int channel, int controller, int value) override;
  bool Program(int channel, int program) override;
  bool SetDrumChannel(int channel, bool drums) override;
  bool ResetChannel(int channel) override;
  std::string Name() const override { return m_name; }
  std::string InstrumentName(int program, bool drums) const override;
  bool Render(int16_t* stereo, int frames) override;
  int SampleRate() const override { return m_sampleRate; }

 private:
  FluidSynthesizer() = default;
  struct Impl;
  // Owned; the destructor stops the output before deleting the synth its callback renders from.
  Impl* m_impl = nullptr;
  int m_sampleRate = 44100;
  std::string m_name;
};

}  // namespace plat
