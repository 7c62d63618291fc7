// CMidiMetaEvent: the base of the meta events of a track (status 0xFF): the
// meta type is the event's subtype. Meta events send no short message,
// except the tempo.
#pragma once

#include "midi/model/CMidiTrackEvent.h"

class CMidiMetaEvent : public CMidiTrackEvent {
 public:
  CMidiMetaEvent(unsigned int id, int metaType);
  ~CMidiMetaEvent() override;

  int GetMetaType() const { return m_nMetaType; }
  int GetEventSubType() const override { return m_nMetaType; }
  int GetNumMessages() const override { return 0; }
  unsigned long GetShortMessage(int) override { return 0; }

 private:
  int m_nMetaType;
};
