/*
 * Keeps the list of events generated for a group and deletes them by measure, for measures no
 * longer used, or all at once. Each removal takes the events off the list first and deletes them
 * afterwards with m_bRemoving set, so that a notice arriving meanwhile leaves the list alone. The
 * two concrete groups supply the used measures and empty the list in their own destructors.
 */
#include "midi/model/CMidiEventAddingGroup.h"

#include <algorithm>

#include "midi/model/CMidiTrackEvent.h"

namespace {

// Deletes a generated event without its farewell to the group.
void DeleteAutomaticEvent(CMidiTrackEvent* event) {
  event->SetAutomaticGroup(nullptr);
  // The direct delete is for an event in no measure or one whose RemoveSelf fails; otherwise
  // RemoveSelf has dealt with it.
  if (event->GetMeasure() == nullptr || !event->RemoveSelf()) delete event;
}

}  // namespace

CMidiEventAddingGroup::~CMidiEventAddingGroup() { RemoveAddedEvents(); }

CMidiEventAddingGroup::Position CMidiEventAddingGroup::GetFirstEventInMeasure(const CMidiMeasure* measure) {
  return std::find_if(m_AddedEvents.begin(), m_AddedEvents.end(),
                      [&](const CMidiTrackEvent* e) { return e->GetMeasure() == measure; });
}

// Ends the first unbroken run only: for measures A A B A, asking for A stops at B. With no event
// in the measure both positions are the list's end, an empty range.
CMidiEventAddingGroup::Position CMidiEventAddingGroup::GetEndEventInMeasure(const CMidiMeasure* measure) {
  Position it = GetFirstEventInMeasure(measure);
  while (it != m_AddedEvents.end() && (*it)->GetMeasure() == measure) ++it;
  return it;
}

CMidiEventAddingGroup::Position CMidiEventAddingGroup::RemoveRange(Position first, Position last) {
  // Copied before the erase, which invalidates the iterators of the range.
  std::vector<CMidiTrackEvent*> doomed(first, last);
  Position next = m_AddedEvents.erase(first, last);
  m_bRemoving = true;
  for (CMidiTrackEvent* event : doomed) DeleteAutomaticEvent(event);
  m_bRemoving = false;
  return next;
}

void CMidiEventAddingGroup::RemoveEventsFromUnusedMeasures(const std::vector<CMidiMeasure*>& used) {
  Position it = m_AddedEvents.begin();
  while (it != m_AddedEvents.end()) {
    const CMidiMeasure* measure = (*it)->GetMeasure();
    // Works run by run: with events in A A B C and A and C used, only B's run goes and the walk
    // resumes at C.
    Position run = it;
    while (run != m_AddedEvents.end() && (*run)->GetMeasure() == measure) ++run;
    bool inUse = std::find(used.begin(), used.end(), measure) != used.end();
    it = inUse ? run : RemoveRange(it, run);
  }
}

// Searches the whole list, so events of the measure that don't stand together go too; null selects
// those in no measure.
void CMidiEventAddingGroup::RemoveAddedEvents(const CMidiMeasure* measure) {
  std::vector<CMidiTrackEvent*> doomed;
  for (auto it = m_AddedEvents.begin(); it != m_AddedEvents.end();) {
    if ((*it)->GetMeasure() == measure) {
      doomed.push_back(*it);
      it = m_AddedEvents.erase(it);
    } else {
      ++it;
    }
  }
  m_bRemoving = true;
  for (CMidiTrackEvent* event : doomed) DeleteAutomaticEvent(event);
  m_bRemoving = false;
}

void CMidiEventAddingGroup::RemoveAddedEvents() { RemoveRange(m_AddedEvents.begin(), m_AddedEvents.end()); }

void CMidiEventAddingGroup::OnRemoveAutomaticEvent(CMidiTrackEvent* event) {
  // During a removal the events are already off the list, so there is nothing to take out.
  if (m_bRemoving || event == nullptr) return;
  m_AddedEvents.remove(event);
}

CMidiNormalEventAddingGroup::CMidiNormalEventAddingGroup(MidiGroupType type, unsigned int id)
    : CMidiNoteGroup(type, id) {}

// The events go while the whole group still stands.
CMidiNormalEventAddingGroup::~CMidiNormalEventAddingGroup() { RemoveAddedEvents(); }

void CMidiNormalEventAddingGroup::RemoveEventsFromUnusedMeasures() {
  std::vector<CMidiMeasure*> used;
  GetUsedMeasures(used);
  // Qualified because this class's method of the same name hides the one taking the list.
  CMidiEventAddingGroup::RemoveEventsFromUnusedMeasures(used);
}

CMidiArticulationEventAddingGroup::CMidiArticulationEventAddingGroup(MidiGroupType type, unsigned int id)
    : CMidiArticulationGroup(type, id) {}

CMidiArticulationEventAddingGroup::~CMidiArticulationEventAddingGroup() { RemoveAddedEvents(); }

void CMidiArticulationEventAddingGroup::RemoveEventsFromUnusedMeasures() {
  std::vector<CMidiMeasure*> used;
  GetUsedMeasures(used);
  CMidiEventAddingGroup::RemoveEventsFromUnusedMeasures(used);
}
