#include "midi/model/CMidiMeasure.h"

#include <algorithm>
#include <vector>

#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrackEvent.h"
#include "midi/model/ReSortElement.h"
#include "midi/model/atoms/COpMidiMeasureIns.h"
#include "operations/CScoreOperator.h"
#include "score-model/structure/CMeasure.h"

namespace {

bool PlayedEarlier(const CMidiTrackEvent* a, const CMidiTrackEvent* b) {
  return a->GetTime(MIDI_TIME_PLAYED) < b->GetTime(MIDI_TIME_PLAYED);
}

}  // namespace

CMidiMeasure::CMidiMeasure(unsigned int id)
    : CMidiRangeSelectionObject(id), m_pTrack(nullptr), m_pSystem(nullptr) {}

CMidiMeasure::~CMidiMeasure() { RemoveAllEvents(true); }

CMeasure* CMidiMeasure::GetCorrespondingScoreMeasure() const {
  return dynamic_cast<CMeasure*>(GetCorrespondingScoreObject());
}

void CMidiMeasure::SetCorrespondingScoreMeasure(CMeasure* measure) { SetCorrespondingScoreObject(measure); }

namespace {

// Undo name of inserting a MIDI measure.
const unsigned int IDS_UNDO_INSERT_MEASURE = 44176;

}  // namespace

CMidiMeasure* CMidiMeasure::OpInsert(CScoreOperator* op, CMidiTrack* track, CMidiSystem* system) {
  op->BeginOperation(IDS_UNDO_INSERT_MEASURE);
  CMidiAtomOperation::Run(op, new COpMidiMeasureIns(track, system, op->GetNewID()));
  op->FinishOperation();
  return system->GetMeasureByTrack(track);
}

CMidiTrackEvent* CMidiMeasure::GetEventByID(unsigned int id) const {
  for (CMidiTrackEvent* event : m_Events)
    if (event->GetID() == id) return event;
  return nullptr;
}

void CMidiMeasure::InsertEvent(CMidiTrackEvent* event) {
  if (std::find(m_Events.begin(), m_Events.end(), event) != m_Events.end()) return;
  event->SetMeasure(this);
  // After every event of the same or an earlier time.
  auto place = std::upper_bound(m_Events.begin(), m_Events.end(), event, PlayedEarlier);
  m_Events.insert(place, event);
}

bool CMidiMeasure::RemoveEvent(CMidiTrackEvent* event, bool deleteEvent) {
  auto it = std::find(m_Events.begin(), m_Events.end(), event);
  if (it == m_Events.end()) return false;
  m_Events.erase(it);
  if (event->GetMeasure() == this) event->SetMeasure(nullptr);
  if (deleteEvent) delete event;
  return true;
}

void CMidiMeasure::SortEvent(CMidiTrackEvent* event) {
  auto it = std::find(m_Events.begin(), m_Events.end(), event);
  if (it != m_Events.end()) ReSortElement(m_Events.begin(), m_Events.end(), it, PlayedEarlier);
}

void CMidiMeasure::RemoveAllEvents(bool deleteEvents) {
  while (!m_Events.empty()) {
    CMidiTrackEvent* event = m_Events.front();
    if (!event->RemoveSelfFromMeasure(this, deleteEvents)) RemoveEvent(event, deleteEvents);
  }
}

bool CMidiMeasure::HasToCopy() const {
  return std::any_of(m_Events.begin(), m_Events.end(), [](const CMidiTrackEvent* e) { return e->IsToCopy(); });
}

bool CMidiMeasure::HasSelected() const {
  return IsSelected() ||
         std::any_of(m_Events.begin(), m_Events.end(), [](const CMidiTrackEvent* e) { return e->IsSelected(); });
}

void CMidiMeasure::HighlightAll(bool self) {
  if (self) Highlight();
  for (CMidiTrackEvent* event : m_Events) event->Highlight();
}

void CMidiMeasure::UnhighlightAll(bool self) {
  for (CMidiTrackEvent* event : m_Events) event->Unhighlight();
  if (self) Unhighlight();
}

void CMidiMeasure::SelectAll(bool self) {
  SetSelection(-1, -1);
  if (self) Select();
  for (CMidiTrackEvent* event : m_Events) event->Select();
}

void CMidiMeasure::UnselectAll(bool self) {
  SetSelection(-1, -1);
  for (CMidiTrackEvent* event : m_Events) event->Unselect();
  if (self) Unselect();
}

void CMidiMeasure::ToCopyAll(bool value, bool self) {
  for (CMidiTrackEvent* event : m_Events) event->ToCopy(value);
  if (self) ToCopy(value);
}

void CMidiMeasure::SelectedToCopyAll(bool self) {
  for (CMidiTrackEvent* event : m_Events) event->SelectedToCopy();
  if (self) SelectedToCopy();
}

void CMidiMeasure::SelectRange(long start, long end, unsigned long) {
  long length = m_pSystem == nullptr ? 0 : m_pSystem->GetMeasureDuration();
  if (start >= length) {
    SetSelection(-1, -1);
    Select();
    return;
  }
  SetSelection(start, end);
  Select();
  // The channel mask is for channel events, which choose by their channel.
  for (CMidiTrackEvent* event : m_Events) {
    long time = event->GetTime(MIDI_TIME_PLAYED);
    if (start >= 0 && time < start) continue;
    if (end >= 0 && time > end) break;
    event->Select();
  }
}
