// The built-in General MIDI synthesiser: 16 MIDI channels over a General
// MIDI SoundFont. Each channel takes notes, controllers (MIDI values 0-127),
// programs and resets; a drum channel plays the percussion bank.
//
// A synthesiser plays through the platform factory's audio output (staying
// silent, without failing, when the output does not start); Render pulls
// samples straight from it, which is how tests listen offline.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

class Synthesizer {
 public:
  static constexpr int kChannels = 16;

  virtual ~Synthesizer() = default;

  // A synthesiser over the SoundFont at `soundFont` (empty: the General MIDI
  // SoundFont installed on the machine), at the audio output's rate; null
  // when no SoundFont loads.
  static Synthesizer* Create(const std::string& soundFont = "");
  // A synthesiser at 44100 Hz that plays through no output: its samples
  // come only from Render (rendering to a file).
  static Synthesizer* CreateOffline(const std::string& soundFont = "");
  // The SoundFont Create takes when given none: the first installed one.
  static std::string DefaultSoundFont();
  // A SoundFont DefaultSoundFont takes before the installed ones (tests
  // choose the small one); empty for none.
  static void SetPreferredSoundFont(const std::string& path);

  virtual bool NoteOn(int channel, int note, int velocity) = 0;  // velocity 0 ends the note
  virtual bool NoteOff(int channel, int note) = 0;
  virtual bool Controller(int channel, int controller, int value) = 0;
  // Selects a General MIDI program (0-127) from the melodic bank, or from the
  // percussion bank on a drum channel; a program the SoundFont lacks falls
  // back to the nearest it has (on a drum channel, the standard kit).
  virtual bool Program(int channel, int program) = 0;
  virtual bool SetDrumChannel(int channel, bool drums) = 0;
  // Ends every note of the channel at once and sets its controllers back.
  virtual bool ResetChannel(int channel) = 0;

  // The synthesiser's name: its SoundFont's file name without the folder
  // and extension.
  virtual std::string Name() const = 0;
  // The name the SoundFont gives General MIDI program `program` (0-127) of
  // the melodic bank, or of the percussion bank with `drums`; empty when the
  // SoundFont lacks it.
  virtual std::string InstrumentName(int program, bool drums) const = 0;

  // Renders `frames` frames of interleaved 16-bit stereo; false on failure.
  virtual bool Render(int16_t* stereo, int frames) = 0;
  virtual int SampleRate() const = 0;
};

}  // namespace plat
