// CMidiMetaEOT: the end-of-track meta event (type 0x2F). A track keeps one
// in one of its measures (CMidiTrack::SetEOT); when it leaves its measure to
// be deleted it tells the track, which then forgets it.
#pragma once

#include "midi/model/CMidiMetaEvent.h"

class CMidiMetaEOT : public CMidiMetaEvent {
 public:
  static const int kMetaType = 0x2F;

  explicit CMidiMetaEOT(unsigned int id);
  ~CMidiMetaEOT() override;

  CMidiTrackEvent* Clone() const override;
  bool RemoveSelfFromMeasure(CMidiMeasure* measure, bool deleteSelf) override;
};
