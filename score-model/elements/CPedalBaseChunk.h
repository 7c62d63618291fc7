// CPedalBaseChunk: what a sustain-pedal mark and its visiting copies share:
// a simple measure symbol whose kind is the pedal kind (1 press, 0 and any
// other value release) and which is a source of MIDI controller events. A
// press gives each of the four voices a release and a press of controller
// 64 (eight events: voice i / 2, value 0 for even i and 127 for odd i), a
// release releases all four (four events of value 0), all at the mark's
// time position.
#pragma once

#include "score-model/elements/CSimpleMeasureChunk.h"
#include "score-model/elements/IControlChange.h"

const int PEDAL_KIND_RELEASE = 0;
const int PEDAL_KIND_PRESS = 1;
// The sustain-pedal controller.
const int PEDAL_CONTROLLER = 64;

class CPedalBaseChunk : public CSimpleMeasureChunk, public IControlChange {
 public:
  // Seven steps below the bottom line of the own staff.
  static const int kDefaultPitchEx = 0x087FF900;

  CPedalBaseChunk(unsigned int id, unsigned long type, int kind);

  int GetKind() const { return m_nSubType; }

  // IControlChange.
  int GetEventCount() override;
  int GetControllerVoice(int index) override;
  int GetControllerNumber(int index) override;
  int GetValue(int index) override;
  // The values of a pedal cannot be edited.
  void OpSetValue(CScoreOperator*, int, int) override {}
  unsigned long GetMidiTimePos(int index) override;
};
