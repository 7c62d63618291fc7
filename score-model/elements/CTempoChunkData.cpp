/*
 * Links a gradual tempo change to the vertical events it covers and works out its MIDI extent from
 * them. ReassociateVEs rebuilds the event list from the markers, and the first and last entries
 * then give the begin and end times. Each link is held on both sides, so it must be made and
 * undone through AssociateVE and DeassociateVE.
 */
#include "score-model/elements/CTempoChunkData.h"

#include <algorithm>
#include <vector>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "score-base/midi-link/CMidiSyncObject.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/IMidiBarTwin.h"

// Both ends start at 100 percent, which leaves the tempo in force unchanged.
CTempoChunkData::CTempoChunkData(unsigned long type, unsigned int id)
    : CLongChunkPiecedData(type, id), m_nBasePitchEx(0), m_nBeginValue(100), m_nEndValue(100) {}

// The events hold pointers back to this object, so they must be released before it goes.
CTempoChunkData::~CTempoChunkData() { DeassociateAllVEs(); }

void CTempoChunkData::ReassociateMidi() {
  std::vector<CDurationChunk*> stems;
  for (CVerticalEventChunk* event : m_Events)
    for (CDurationChunk* stem = event->GetNextStem(nullptr); stem != nullptr; stem = event->GetNextStem(stem))
      stems.push_back(stem);
  ReassociateMidiStems(stems);
}

namespace {

// The MIDI twin of the bar an event lies in, or null.
IMidiBarTwin* BarTwinOf(const CVerticalEventChunk* event) {
  // Any link from event to bar twin may be absent; a non-null result therefore also proves that
  // the event is non-null, which the callers rely on.
  CMeasure* measure = event != nullptr ? event->GetMeasure() : nullptr;
  CSystem* bar = measure != nullptr ? measure->GetSystem() : nullptr;
  return bar != nullptr ? dynamic_cast<IMidiBarTwin*>(bar->GetCorrespondingMidiObject()) : nullptr;
}

}  // namespace

long CTempoChunkData::GetBeginMidiAbsTime() const {
  CVerticalEventChunk* event = GetFirstVerticalEvent();
  IMidiBarTwin* bar = BarTwinOf(event);
  if (bar == nullptr) return 0;
  return bar->GetStartTime() + bar->GetMidiOffset(event->GetTimePos());
}

// A bar starting at tick 3840, an offset of 960 and a longest length of 480 give 5280.
long CTempoChunkData::GetEndMidiAbsTime() const {
  CVerticalEventChunk* event = GetLastVerticalEvent();
  IMidiBarTwin* bar = BarTwinOf(event);
  if (bar == nullptr) return 0;
  return bar->GetStartTime() + bar->GetMidiOffset(event->GetTimePos()) +
         bar->GetMidiDuration(static_cast<unsigned long>(event->GetMaxTimeDur(false)));
}

bool CTempoChunkData::Load(CQVFLoader& loader) {
  CLongChunkData::Load(loader);
  // Must follow the base body, in the order SaveContents writes it.
  m_nBasePitchEx = static_cast<int>(loader.GetValue(4));
  return !loader.HasReadPastEnd();
}

void CTempoChunkData::SaveContents(CQVFSaver& saver, bool onlyMarked) {
  CLongChunkData::SaveContents(saver, onlyMarked);
  saver.AddValue(static_cast<unsigned int>(m_nBasePitchEx), 4);
}

// Sets the value directly, with no undo step, and recalculates even when it is unchanged.
void CTempoChunkData::SetBeginValue(int value) {
  m_nBeginValue = value;
  RecalculateAllMidi();
}

void CTempoChunkData::SetEndValue(int value) {
  m_nEndValue = value;
  RecalculateAllMidi();
}

void CTempoChunkData::AssociateVE(CVerticalEventChunk* event) {
  if (event == nullptr) return;
  // There is no check for duplicates, so the list has to be emptied before events are collected
  // again.
  m_Events.push_back(event);
  event->AssociateTempoSymbol(this);
}

void CTempoChunkData::DeassociateVE(CVerticalEventChunk* event) {
  if (event == nullptr) return;
  m_Events.remove(event);
  event->DeassociateTempoSymbol(this);
}

bool CTempoChunkData::DeassociateChunkDirect(CChunk* chunk) {
  auto* event = dynamic_cast<CVerticalEventChunk*>(chunk);
  if (event == nullptr || std::find(m_Events.begin(), m_Events.end(), event) == m_Events.end()) return false;
  DeassociateVE(event);
  return true;
}

void CTempoChunkData::DeassociateAllVEs() {
  // Iterates over a copy, because DeassociateVE removes entries from m_Events and would invalidate
  // the iterator.
  const std::list<CVerticalEventChunk*> events = m_Events;
  for (CVerticalEventChunk* event : events) DeassociateVE(event);
}

void CTempoChunkData::ReassociateVEs() {
  DeassociateAllVEs();
  ForEachEventBetweenMarkers([this](CVerticalEventChunk* event) { AssociateVE(event); });
}

void CTempoChunkData::HighlightAssociated(bool on) {
  for (CVerticalEventChunk* event : m_Events) on ? event->Highlight() : event->Unhighlight();
}
