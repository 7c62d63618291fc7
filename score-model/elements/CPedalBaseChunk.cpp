/*
 * Answers the controller-event queries of a pedal mark from its kind and the event index alone.
 */
#include "score-model/elements/CPedalBaseChunk.h"

namespace {

const int kPressEvents = 8;
const int kReleaseEvents = 4;
const int kPressed = 127;

}  // namespace

CPedalBaseChunk::CPedalBaseChunk(unsigned int id, unsigned long type, int kind)
    : CSimpleMeasureChunk(id, type, kDefaultPitchEx) {
  m_nSubType = kind;
}

int CPedalBaseChunk::GetEventCount() { return m_nSubType == PEDAL_KIND_PRESS ? kPressEvents : kReleaseEvents; }

// For a press, indices 0 and 1 belong to voice 0 and 6 and 7 to voice 3.
int CPedalBaseChunk::GetControllerVoice(int index) { return m_nSubType == PEDAL_KIND_PRESS ? index / 2 : index; }

int CPedalBaseChunk::GetControllerNumber(int) { return PEDAL_CONTROLLER; }

// The release precedes the press within each voice, so a pedal still held is lifted before it goes
// down again.
int CPedalBaseChunk::GetValue(int index) {
  return m_nSubType == PEDAL_KIND_PRESS && index % 2 == 1 ? kPressed : 0;
}

unsigned long CPedalBaseChunk::GetMidiTimePos(int) { return GetTimePosFromPosition(); }
