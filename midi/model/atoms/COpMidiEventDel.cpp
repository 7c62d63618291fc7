/*
 * Removes an event and holds a detached copy of it for the inverse insertion. The copy is taken at
 * construction and again at execution, so the inverse restores the state right before the removal.
 * An inverse made earlier carries the older copy.
 */
#include "midi/model/atoms/COpMidiEventDel.h"

#include "midi/model/CMidiDurationEvent.h"
#include "midi/model/CMidiProgramChange.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/atoms/COpMidiEventIns.h"

COpMidiEventDel::COpMidiEventDel(CMidiTrackEvent* event)
    : CMidiAtomOperation(MidiOf(event)),
      m_Path(MakeEventPath(event)),
      m_nTime(event->GetTime(MIDI_TIME_PLAYED)),
      m_nStatus(event->GetStatus()),
      m_nSubtype(event->GetEventSubType()),
      m_pContent(nullptr) {
  KeepContent(event);
}

COpMidiEventDel::COpMidiEventDel(CMidi* midi, const CMidiPath& path, long time, int status, int subtype)
    : CMidiAtomOperation(midi), m_Path(path), m_nTime(time), m_nStatus(status), m_nSubtype(subtype),
      m_pContent(nullptr) {}

COpMidiEventDel::~COpMidiEventDel() { delete m_pContent; }

CMidiTrackEvent* COpMidiEventDel::CopyContent(const CMidiTrackEvent* event) {
  CMidiTrackEvent* copy = event->Clone();
  if (copy == nullptr) return nullptr;
  // The copy keeps values, not links: the instrument comes back through the
  // instrument change recorded with the removal.
  if (auto* channelEvent = dynamic_cast<CMidiEvent*>(copy)) channelEvent->SetInstrument(nullptr);
  // A clone leaves out what a fresh copy must not take over; the deleted
  // event's own values all come back.
  if (auto* duration = dynamic_cast<CMidiDurationEvent*>(copy))
    duration->SetDisplayDuration(static_cast<const CMidiDurationEvent*>(event)->GetDuration(MIDI_TIME_DISPLAY));
  // The cast of the source relies on Clone returning an object of the source's own class.
  if (auto* program = dynamic_cast<CMidiProgramChange*>(copy))
    program->SetDefault(static_cast<const CMidiProgramChange*>(event)->IsDefault());
  return copy;
}

void COpMidiEventDel::KeepContent(const CMidiTrackEvent* event) {
  CMidiTrackEvent* copy = CopyContent(event);
  // When no copy can be made, the content kept before stays.
  if (copy == nullptr) return;
  delete m_pContent;
  m_pContent = copy;
}

bool COpMidiEventDel::Execute() {
  CMidiTrackEvent* event = FindEvent<CMidiTrackEvent>(m_Path);
  if (event == nullptr) return false;
  // Copy and time must be taken before RemoveSelf, while the event is still in its measure.
  KeepContent(event);
  m_nTime = event->GetTime(MIDI_TIME_PLAYED);
  return event->RemoveSelf();
}

COperation* COpMidiEventDel::CreateInverted() {
  // The insertion gets a copy of its own because both atoms delete their content in their
  // destructors; sharing one pointer would free it twice.
  CMidiTrackEvent* content = m_pContent == nullptr ? nullptr : CopyContent(m_pContent);
  return new COpMidiEventIns(m_pMidi, m_Path, m_nTime, m_nStatus, m_nSubtype, content);
}
