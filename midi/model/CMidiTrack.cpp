#include "midi/model/CMidiTrack.h"

#include <vector>

#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrackEvent.h"
#include "score-model/structure/CStaff.h"

CMidiTrack::CMidiTrack(unsigned int id, CMidiPart* part, bool tempoTrack)
    : CMidiRangeSelectionObject(id), m_pPart(part), m_bTempoTrack(tempoTrack), m_bEditable(true), m_nIndex(-1) {}

CMidiTrack::~CMidiTrack() { m_Measures.Clear(true); }

CStaff* CMidiTrack::GetCorrespondingStaff() const { return dynamic_cast<CStaff*>(GetCorrespondingScoreObject()); }

void CMidiTrack::SetCorrespondingStaff(CStaff* staff) { SetCorrespondingScoreObject(staff); }

void CMidiTrack::StopPlaybackOnMidiChange() {
  if (m_pPart != nullptr) m_pPart->StopPlaybackOnMidiChange();
}

template <class F>
void CMidiTrack::ForEachMeasure(F f) const {
  for (CMidiMeasure* measure = GetFirstMeasure(); measure != nullptr; measure = measure->GetNextMeasure()) f(measure);
}

void CMidiTrack::Register(CMidiMeasure* measure, CMidiSystem* system) {
  measure->SetSystem(system);
  if (system != nullptr && m_nIndex >= 0 && m_nIndex < system->GetNumMeasures())
    system->SetMeasure(static_cast<unsigned int>(m_nIndex), measure);
  measure->SetTrack(this);
}

bool CMidiTrack::AppendMeasure(CMidiMeasure* measure, CMidiSystem* system) {
  StopPlaybackOnMidiChange();
  if (system == nullptr && m_pPart != nullptr) {
    system = m_pPart->GetSystem(static_cast<unsigned int>(GetNumMeasures()));
    if (system == nullptr) system = m_pPart->AppendNewSystem(false);
  }
  Register(measure, system);
  m_Measures.InsertAt(-1, measure);
  return true;
}

bool CMidiTrack::InsertMeasure(int index, CMidiMeasure* measure, CMidiSystem* system) {
  StopPlaybackOnMidiChange();
  if (index < 0 || index > GetNumMeasures()) return false;
  if (system == nullptr && m_pPart != nullptr) system = m_pPart->GetSystem(static_cast<unsigned int>(index));
  Register(measure, system);
  m_Measures.InsertAt(index, measure);
  return true;
}

bool CMidiTrack::RemoveMeasure(CMidiMeasure* measure, bool shiftSystems, bool deleteEvents) {
  StopPlaybackOnMidiChange();
  if (measure == nullptr || measure->GetTrack() != this) return false;
  if (deleteEvents) measure->RemoveAllEvents(true);
  m_Measures.Remove(measure, false);
  measure->SetTrack(nullptr);

  // The track's slot of the measure's bar empties; with shiftSystems every
  // following bar's measure moves into the bar before it and the last bar
  // visited is left with the empty slot.
  CMidiSystem* system = measure->GetSystem();
  if (system != nullptr && m_nIndex >= 0) {
    auto slot = static_cast<unsigned int>(m_nIndex);
    CMidiSystem* last = system;
    if (shiftSystems) {
      for (CMidiSystem* next = system->GetNextSystem(); next != nullptr; next = next->GetNextSystem()) {
        CMidiMeasure* moved = slot < static_cast<unsigned int>(next->GetNumMeasures()) ? next->GetMeasure(slot) : nullptr;
        if (slot < static_cast<unsigned int>(last->GetNumMeasures())) last->SetMeasure(slot, moved);
        if (moved != nullptr) moved->SetSystem(last);
        last = next;
      }
    }
    if (slot < static_cast<unsigned int>(last->GetNumMeasures()) &&
        (last != system || system->GetMeasure(slot) == measure))
      last->SetMeasure(slot, nullptr);
  }
  if (deleteEvents) delete measure;
  return true;
}

int CMidiTrack::FindMeasure(const CMidiMeasure* measure) const {
  int index = 0;
  for (CMidiMeasure* m = GetFirstMeasure(); m != nullptr; m = m->GetNextMeasure(), ++index)
    if (m == measure) return index;
  return -1;
}

int CMidiTrack::GetPlaceForSystem(const CMidiSystem* system) const {
  int place = 0;
  for (CMidiMeasure* m = GetFirstMeasure(); m != nullptr; m = m->GetNextMeasure()) {
    if (m->GetSystem() != nullptr && m->GetSystem()->GetIndex() >= system->GetIndex()) break;
    ++place;
  }
  return place;
}

CMidiMeasure* CMidiTrack::GetMeasureByID(unsigned int id) const {
  for (CMidiMeasure* m = GetFirstMeasure(); m != nullptr; m = m->GetNextMeasure())
    if (m->GetID() == id) return m;
  return nullptr;
}

namespace {

bool Matches(const CMidiTrackEvent* event, int type, int subtype) {
  return event->GetStatus() == type && event->GetEventSubType() == subtype;
}

}  // namespace

CMidiTrackEvent* CMidiTrack::GetLastEventForTime(long time, int type, int subtype) const {
  for (CMidiMeasure* m = GetLastMeasure(); m != nullptr; m = m->GetPrevMeasure()) {
    if (m->GetSystem() == nullptr || m->GetSystem()->GetStartTime() >= time) continue;
    const auto& events = m->GetEvents();
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (Matches(*it, type, subtype) && (*it)->GetAbsTime() < time) return *it;
  }
  return nullptr;
}

CMidiTrackEvent* CMidiTrack::GetNextEventForTime(long time, int type, int subtype) const {
  for (CMidiMeasure* m = GetFirstMeasure(); m != nullptr; m = m->GetNextMeasure()) {
    if (m->GetSystem() == nullptr || m->GetSystem()->GetEndTime() <= time) continue;
    for (CMidiTrackEvent* event : m->GetEvents())
      if (Matches(event, type, subtype) && event->GetAbsTime() >= time) return event;
  }
  return nullptr;
}

bool CMidiTrack::HasSelected() const {
  if (IsSelected()) return true;
  for (CMidiMeasure* m = GetFirstMeasure(); m != nullptr; m = m->GetNextMeasure())
    if (m->HasSelected()) return true;
  return false;
}

void CMidiTrack::HighlightAll(bool self) {
  if (self) Highlight();
  ForEachMeasure([self](CMidiMeasure* m) { m->HighlightAll(self); });
}

void CMidiTrack::UnhighlightAll(bool self) {
  ForEachMeasure([self](CMidiMeasure* m) { m->UnhighlightAll(self); });
  if (self) Unhighlight();
}

void CMidiTrack::SelectAll(bool self) {
  SetSelection(-1, -1);
  if (self) Select();
  ForEachMeasure([self](CMidiMeasure* m) { m->SelectAll(self); });
}

void CMidiTrack::UnselectAll(bool self) {
  SetSelection(-1, -1);
  ForEachMeasure([self](CMidiMeasure* m) { m->UnselectAll(self); });
  if (self) Unselect();
}

void CMidiTrack::ToCopyAll(bool value, bool self) {
  ForEachMeasure([value, self](CMidiMeasure* m) { m->ToCopyAll(value, self); });
  if (self) ToCopy(value);
}

void CMidiTrack::SelectedToCopyAll(bool self) {
  ForEachMeasure([self](CMidiMeasure* m) { m->SelectedToCopyAll(self); });
  if (self) SelectedToCopy();
}

void CMidiTrack::SelectRange(long start, long end, unsigned long mask) {
  // A range starting behind the part selects the track and no event.
  if (m_pPart != nullptr && start >= m_pPart->GetTotalTicks()) {
    SetSelection(-1, -1);
    Select();
    return;
  }
  SetSelection(start, end);
  Select();
  for (CMidiMeasure* m = GetFirstMeasure(); m != nullptr; m = m->GetNextMeasure()) {
    CMidiSystem* system = m->GetSystem();
    if (system == nullptr) continue;
    if (start >= 0 && system->GetEndTime() <= start) continue;
    if (end >= 0 && system->GetStartTime() >= end) break;
    m->SelectRange(start - system->GetStartTime(), end - system->GetStartTime(), mask);
  }
}
