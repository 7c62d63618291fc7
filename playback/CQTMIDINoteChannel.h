// A note channel of the built-in synthesiser: one MIDI channel's notes,
// controllers, instrument and reset, through the registered note
// allocator. Instruments are General MIDI numbers 1-128; 0x4000 + n is
// drum kit n (0x4001 the standard kit), which the drum-kit channel selects.
// Controller values are on the note allocator's scale, 0-32766 for MIDI's
// 0-127.
#pragma once

#include "playback/CQTMIDINoteAllocator.h"

class CQTMIDINoteChannel {
 public:
  CQTMIDINoteChannel() = default;
  virtual ~CQTMIDINoteChannel();
  CQTMIDINoteChannel(const CQTMIDINoteChannel&) = delete;
  CQTMIDINoteChannel& operator=(const CQTMIDINoteChannel&) = delete;

  // Creates the channel for GetGMInstrumentNumber(): the allocator fills
  // the tone description, and the request asks for a polyphony of 256,
  // typically 1.0, on a channel of the allocator's choice. Then selects
  // instrument 1; true when the channel exists.
  bool Create();
  bool PlayNote(int note, int velocity);  // velocity 0 ends the note
  bool SetController(int controller, int value);
  virtual bool SetInstrumentNumber(int n);
  virtual int GetGMInstrumentNumber() const { return 1; }
  bool Reset();
  // Leaves the allocator's table and gives the synthesiser channel back.
  void Dispose();

  // The synthesiser channel; -1 when not created.
  int GetSynthChannel() const { return m_channel; }
  int GetInstrument() const { return m_instrument; }
  // The request the channel was made from.
  const NoteRequest& GetNoteRequest() const { return m_request; }

 protected:
  bool SelectInstrument(int instrument);

 private:
  int m_channel = -1;
  int m_instrument = 0;
  NoteRequest m_request;
};

class CQTMIDIDrumkitNoteChannel : public CQTMIDINoteChannel {
 public:
  bool SetInstrumentNumber(int n) override { return SelectInstrument(n + 0x4000); }
  int GetGMInstrumentNumber() const override { return 0x4000; }
};
