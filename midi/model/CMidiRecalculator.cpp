/*
 * Collects measures to rebuild, spreads the marking until nothing new turns up, then rebuilds them
 * in order. m_Dirty is the full sorted set and m_Queue the part of it whose neighbours have not
 * been asked yet. A measure enters both at once, and both are emptied together at the end of the
 * rebuild.
 */
#include "midi/model/CMidiRecalculator.h"

#include <algorithm>
#include <vector>

#include "midi/model/CMidi.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/MidiComparers.h"
#include "midi/model/ReSortElement.h"

void CMidiRecalculator::AddDirtyMeasure(CMidiMeasure* measure) {
  if (measure == nullptr || HasDirtyMeasure(measure)) return;
  m_Queue.push_front(measure);
  m_Dirty.push_front(measure);
  // The list was in order before the push, so only its new first element has to find its place.
  ReSortElement(m_Dirty.begin(), m_Dirty.end(), m_Dirty.begin(), MidiMeasureComparer);
}

bool CMidiRecalculator::HasDirtyMeasure(const CMidiMeasure* measure) const {
  return std::find(m_Dirty.begin(), m_Dirty.end(), measure) != m_Dirty.end();
}

void CMidiRecalculator::RemoveDirtyMeasure(const CMidiMeasure* measure) {
  m_Dirty.remove(const_cast<CMidiMeasure*>(measure));
  m_Queue.remove(const_cast<CMidiMeasure*>(measure));
}

void CMidiRecalculator::RecalculateDirtyMeasures(bool groups) {
  if (m_Dirty.empty()) return;

  // Closure: what the marked measures reach is marked too.
  while (!m_Queue.empty()) {
    std::list<CMidiMeasure*> batch;
    // Marking pushes onto m_Queue, so the walk runs over a batch taken out of it. The loop ends
    // because measures stay in m_Dirty and so cannot be queued twice.
    batch.swap(m_Queue);
    for (CMidiMeasure* measure : batch) {
      if (groups) measure->MarkForRecalculation(true);
      if (CMidiSystem* system = measure->GetSystem()) AddDirtyMeasure(system->GetTempoMeasure());
    }
  }

  CMidiMeasure* first = m_Dirty.front();
  if (first->GetTrack() != nullptr && first->GetTrack()->GetPart() != nullptr &&
      first->GetTrack()->GetPart()->GetMidi() != nullptr)
    first->GetTrack()->GetPart()->GetMidi()->UpdateDefaultTempoEvent();

  // The rebuild works on a copy: a measure's rebuild may not change the list
  // it is walked from.
  std::vector<CMidiMeasure*> measures(m_Dirty.begin(), m_Dirty.end());
  bool startsUpdated = false;
  for (CMidiMeasure* measure : measures) {
    CMidiSystem* system = measure->GetSystem();
    if (!startsUpdated && system != nullptr && !system->IsLockedToTimeSignature()) {
      // One update covers this bar and every bar after it.
      system->UpdateStartTime();
      startsUpdated = true;
    }
    measure->SetupTimePosFromScore(false);
  }
  // Groups come after all measures have their times from the score, since a group may read notes
  // of other bars, as CMidiSlur::GetEndTime does.
  if (groups)
    for (CMidiMeasure* measure : measures) measure->RecalculateGroups();
  m_Dirty.clear();
  m_Queue.clear();
}
