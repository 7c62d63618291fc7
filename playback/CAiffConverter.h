// CAiffConverter: turns a Standard MIDI File into a 16-bit stereo
// 44100 Hz WAVE file by playing it through the built-in General MIDI
// synthesiser offline (as fast as it renders, not in real time). The
// score view's save-as-audio command converts a temporary MIDI file of the
// score with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/foundation/CString.h"

class CAiffConverter {
 public:
  // 0 would make an AIFF file, which is not built: only WAVE converts.
  enum ConvType { kConvAiff = 0, kConvWave = 1 };

  explicit CAiffConverter(const CString& source);

  // True when the destination was written. Fails for a source that is not
  // a readable Standard MIDI File, a kind other than WAVE, no SoundFont or
  // an unwritable destination (nothing is left at the destination then).
  bool Convert(const CString& destination, ConvType kind);

  // One channel message of the source, at its time in seconds.
  struct Event {
    double seconds;
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
  };
  // The channel messages of a Standard MIDI File (formats 0 and 1; tempo
  // changes applied from any track), in time order; false for a file that
  // is not one.
  static bool ReadMidiEvents(const std::string& path, std::vector<Event>& events);

 private:
  CString m_source;
};
