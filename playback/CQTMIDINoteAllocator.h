// The built-in synthesiser as a note allocator: the open 'nota' component
// (a General MIDI synthesiser) and its table of note channels, one per MIDI
// channel. One instance (sm_allocator); deleting it deletes its channels.
#pragma once

#include "platform/audio/Synthesizer.h"
#include "playback/CMacComponent.h"

#include <cstdint>

class CQTMIDINoteChannel;

// What a note channel plays: the synthesiser and the instrument, by name
// and number. Instruments are General MIDI numbers 1-128; 0x4000 + n is
// drum kit n. Names are counted strings (a length byte, then the text).
struct ToneDescription {
  uint32_t synthesizerType = 0;  // the allocator's component subtype; 0 any
  uint8_t synthesizerName[32] = {};
  uint8_t instrumentName[32] = {};
  int32_t instrumentNumber = 0;
  int32_t gmNumber = 0;
};

// A request for a note channel. The polyphony fields keep their stored
// byte order, big-endian: the most notes at once as a 16-bit count, and the
// notes typically sounding together as a 16.16 fixed-point number.
struct NoteRequest {
  uint32_t flags = 0;
  uint8_t channelAssignment = 0;  // 0: the allocator chooses
  uint8_t polyphony[2] = {};
  uint8_t typicalPolyphony[4] = {};
  ToneDescription tone;

  int Polyphony() const { return polyphony[0] << 8 | polyphony[1]; }
  double TypicalPolyphony() const {
    return double(uint32_t(typicalPolyphony[0]) << 24 | uint32_t(typicalPolyphony[1]) << 16 |
                  uint32_t(typicalPolyphony[2]) << 8 | typicalPolyphony[3]) /
           65536.0;
  }
};

class CQTMIDINoteAllocator : public CMacComponent {
 public:
  explicit CQTMIDINoteAllocator(int count);
  ~CQTMIDINoteAllocator();

  // Opens the default note allocator component; true when an instance exists.
  bool OpenDefault();
  // False when index >= the channel count or there is no table.
  bool SetNoteChannel(int index, CQTMIDINoteChannel* channel);
  // Clears every slot that holds the channel.
  void RemoveNoteChannel(CQTMIDINoteChannel* channel);

  int GetChannelCount() const { return m_count; }
  CQTMIDINoteChannel* GetNoteChannel(int index) const {
    return m_channels && index >= 0 && index < m_count ? m_channels[index] : nullptr;
  }
  // The synthesiser of the open instance; null when not open.
  plat::Synthesizer* GetSynthesizer() const;

  // Fills the tone description of General MIDI instrument `gmNumber`
  // (1-128, or 0x4000 + n for drum kit n) as the open synthesiser plays it;
  // false when it is not open or the number is none of those.
  bool StuffToneDescription(int gmNumber, ToneDescription* tone) const;
  // Hands out a synthesiser channel for a new note channel as its request
  // asks: the drum channel (MIDI channel 10) for a drum kit's tone, else
  // the next free melodic one; -1 when none is left, the request has no
  // polyphony, or its tone is not this synthesiser's.
  int AllocateSynthChannel(const NoteRequest& request);
  void ReleaseSynthChannel(int channel);

  static CQTMIDINoteAllocator* sm_allocator;

 private:
  CQTMIDINoteChannel** m_channels = nullptr;
  uint8_t m_count = 0;
  uint32_t m_usedSynthChannels = 0;
};
