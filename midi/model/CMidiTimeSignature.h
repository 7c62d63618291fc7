// CMidiTimeSignature: the time-signature meta event (type 0x58) at the start
// of a bar's tempo measure. It keeps no values of its own: it reads the
// meter of its measure's bar, or 4/4 with 120 clocks and 8 thirty-seconds
// when the measure has no bar.
#pragma once

#include "midi/model/CMidiMetaEvent.h"
#include "midi/model/CMidiTimeSignatureData.h"

class CMidiTimeSignature : public CMidiMetaEvent {
 public:
  static const int kMetaType = 0x58;

  explicit CMidiTimeSignature(unsigned int id);
  ~CMidiTimeSignature() override;

  CMidiTimeSignatureData GetSignature() const;
  // Same identifier and times, in no measure.
  CMidiTrackEvent* Clone() const override;
};
