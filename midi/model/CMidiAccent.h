// CMidiAccent: plays an accent of a stem by raising the played velocity of
// the stem's notes (along their ties) above the score velocity: by the
// stem's accent percentage for the accent and the strong accent (nothing
// when the stem switches the effect off), by a fixed 30 percent for the two
// sforzando marks. The velocity is computed from the score note's own, so an
// accent replaces a crescendo's velocity on its note rather than adding.
#pragma once

#include "midi/model/CMidiArticulationGroup.h"

class CMidiAccent : public CMidiArticulationGroup {
 public:
  // type: MIDI_GROUP_SFORZANDO, MIDI_GROUP_SFORZANDO_MORE,
  // MIDI_GROUP_STRONG_ACCENT or MIDI_GROUP_ACCENT.
  CMidiAccent(unsigned int id, MidiGroupType type);

  void RecalculateGroup(CMidiMeasure* measure) override;
};
