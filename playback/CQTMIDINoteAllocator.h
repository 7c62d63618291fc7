// The built-in synthesiser as a note allocator: the open 'nota' component
// (a General MIDI synthesiser) and its table of note channels, one per MIDI
// channel. One instance (sm_allocator); deleting it deletes its channels.
#pragma once

#include "platform/audio/Synthesizer.h"
#include "playback/CMacComponent.h"

class CQTMIDINoteChannel;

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

  // Hands out a synthesiser channel for a new note channel: the drum
  // channel (MIDI channel 10) for a drum kit, else the next free melodic
  // one; -1 when none is left.
  int AllocateSynthChannel(bool drums);
  void ReleaseSynthChannel(int channel);

  static CQTMIDINoteAllocator* sm_allocator;

 private:
  CQTMIDINoteChannel** m_channels = nullptr;
  uint8_t m_count = 0;
  uint32_t m_usedSynthChannels = 0;
};
