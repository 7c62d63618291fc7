// COpMidiEventChanChg: moves a channel event to another channel: the event
// takes the model's instrument for that channel, which is made when the
// model has none. The inverse moves it back to the old channel's
// instrument (an instrument made on the way stays in the list).
#pragma once

#include "midi/model/atoms/CMidiAtomOperation.h"

class CMidiEvent;

class COpMidiEventChanChg : public CMidiAtomOperation {
 public:
  // The old channel is the event's instrument's; an event without
  // instrument counts as on channel 0.
  COpMidiEventChanChg(CMidiEvent* event, unsigned char channel);
  COpMidiEventChanChg(CMidi* midi, const CMidiPath& path, unsigned char oldChannel, unsigned char newChannel);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  CMidiPath m_Path;
  unsigned char m_nOld;
  unsigned char m_nNew;
};
