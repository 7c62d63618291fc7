// CMidiTempo: the set-tempo meta event (type 0x51): microseconds per
// quarter note. Beats per minute and tempo convert as 60,000,000 / value
// (0 for a value below 1). The playback engine sends it as a general message
// with code 137 and the 24-bit tempo.
//
// Removing the root's default tempo event with deletion tells the root, so
// that it never keeps a deleted event.
#pragma once

#include "midi/model/CMidiMetaEvent.h"

class CMidiTempo : public CMidiMetaEvent {
 public:
  static const int kMetaType = 0x51;

  explicit CMidiTempo(unsigned int id);
  ~CMidiTempo() override;

  static long BPMToMidiTempo(long bpm);
  static long MidiTempoToBPM(long tempo);

  long GetTempo() const { return m_nTempo; }
  void SetTempo(long tempo) { m_nTempo = tempo; }
  long GetBPM() const { return MidiTempoToBPM(m_nTempo); }
  void SetBPM(long bpm) { m_nTempo = BPMToMidiTempo(bpm); }

  CMidiTrackEvent* Clone() const override;
  int GetNumMessages() const override { return 1; }
  unsigned long GetShortMessage(int index) override;
  bool RemoveSelfFromMeasure(CMidiMeasure* measure, bool deleteSelf) override;

 private:
  long m_nTempo;
};
