/*
 * Builds an event, either from status and subtype or from kept content, and puts it into the
 * measure its path names. Both ways end in InsertNew, which picks the final measure and rejects a
 * duplicate identifier. The atom keeps its own content and inserts only copies, so it can be
 * executed repeatedly.
 */
#include "midi/model/atoms/COpMidiEventIns.h"

#include "midi/model/CMidiChannelPressure.h"
#include "midi/model/CMidiControlEvent.h"
#include "midi/model/CMidiKeyPressure.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiPitchBend.h"
#include "midi/model/CMidiProgramChange.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiMetaEOT.h"
#include "midi/model/CMidiSysExEvent.h"
#include "midi/model/CMidiTempo.h"
#include "midi/model/CMidiTimeSignature.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/atoms/COpMidiEventDel.h"

namespace {

// Tempo and time signatures live in their bar's tempo measure.
CMidiMeasure* HomeMeasure(CMidiMeasure* measure, int status, int subtype) {
  bool tempoEvent = status == 0xFF && (subtype == CMidiTempo::kMetaType || subtype == CMidiTimeSignature::kMetaType);
  // A bar without a tempo measure, or a measure outside a bar, leaves the event in the measure
  // given.
  if (!tempoEvent || measure->GetSystem() == nullptr || measure->GetSystem()->GetTempoMeasure() == nullptr)
    return measure;
  return measure->GetSystem()->GetTempoMeasure();
}

}  // namespace

// The measure must not be null. Without a track or part the atom gets no model, and its path lacks
// those levels.
COpMidiEventIns::COpMidiEventIns(CMidiMeasure* measure, unsigned int id, long time, int status, int subtype)
    : CMidiAtomOperation(measure->GetTrack() == nullptr || measure->GetTrack()->GetPart() == nullptr
                             ? nullptr
                             : measure->GetTrack()->GetPart()->GetMidi()),
      m_Path(MakePath(measure->GetTrack() == nullptr ? nullptr : measure->GetTrack()->GetPart(), measure->GetSystem(),
                      measure->GetTrack(), measure)),
      m_nTime(time),
      m_nStatus(status),
      m_nSubtype(subtype),
      m_pContent(nullptr) {
  // MakePath goes only as deep as the measure; the new event's identifier completes the path.
  m_Path.m_nEvent = id;
}

COpMidiEventIns::COpMidiEventIns(CMidi* midi, const CMidiPath& path, long time, int status, int subtype,
                                 CMidiTrackEvent* content)
    : CMidiAtomOperation(midi), m_Path(path), m_nTime(time), m_nStatus(status), m_nSubtype(subtype),
      m_pContent(content) {}

COpMidiEventIns::~COpMidiEventIns() { delete m_pContent; }

CMidiTrackEvent* COpMidiEventIns::CreateMidiEvent(unsigned int id, int status, int subtype) {
  // Statuses are matched without a channel: 0x90 makes a note, while 0x91 falls through to null.
  switch (status) {
    case 0x90: return new CMidiNote(id, 0x90);
    case 0xA0: return new CMidiKeyPressure(id);
    case 0xB0: return new CMidiControlEvent(id);
    case 0xC0: return new CMidiProgramChange(id);
    case 0xD0: return new CMidiChannelPressure(id);
    case 0xE0: return new CMidiPitchBend(id);
    case 0xF0: return new CMidiSysExEvent(id);
    case 0xF7: return new CMidiSysCommon(id, subtype);
    case 0xFF: return CMidiMetaEvent::CreateMetaEvent(id, subtype);
    default: return nullptr;
  }
}

// Takes over the event from the call on, so a caller must not use or delete it after a false
// result.
bool COpMidiEventIns::InsertNew(CMidiMeasure* measure, CMidiTrackEvent* event) {
  if (measure == nullptr || event == nullptr) {
    delete event;
    return false;
  }
  // The final measure is chosen before the identifier check, so that a tempo event is compared
  // with the events of the tempo measure that will hold it.
  measure = HomeMeasure(measure, event->GetStatus(), event->GetEventSubType());
  if (measure->GetEventByID(event->GetID()) != nullptr) {
    delete event;
    return false;
  }
  return event->InsertSelfToMeasure(measure);
}

bool COpMidiEventIns::DoIt(CMidiMeasure* measure, unsigned int id, long time, int status, int subtype) {
  CMidiTrackEvent* event = CreateMidiEvent(id, status, subtype);
  if (event == nullptr) return false;
  // Played and display time start out equal here; kept content goes through InsertNew directly and
  // retains its two separate times.
  event->SetTimes(time, time);
  return InsertNew(measure, event);
}

bool COpMidiEventIns::Execute() {
  // The event level is cleared for the lookup, because the new identifier is not in the measure
  // yet and FindPointers fails on a missing one.
  CMidiPath where = m_Path;
  where.m_nEvent = MIDI_NO_ID;
  CMidiPointers pointers;
  if (!FindPointers(m_pMidi, where, pointers) || pointers.m_pMeasure == nullptr) return false;
  if (m_pContent == nullptr) return DoIt(pointers.m_pMeasure, m_Path.m_nEvent, m_nTime, m_nStatus, m_nSubtype);
  CMidiTrackEvent* event = COpMidiEventDel::CopyContent(m_pContent);
  if (event == nullptr) return DoIt(pointers.m_pMeasure, m_Path.m_nEvent, m_nTime, m_nStatus, m_nSubtype);
  // The path's identifier is put on the copy so that the inverse deletion can find the event.
  event->SetID(m_Path.m_nEvent);
  return InsertNew(pointers.m_pMeasure, event);
}

// No content is handed over: the deletion copies the event when it executes, including changes
// made since the insertion.
COperation* COpMidiEventIns::CreateInverted() {
  return new COpMidiEventDel(m_pMidi, m_Path, m_nTime, m_nStatus, m_nSubtype);
}
