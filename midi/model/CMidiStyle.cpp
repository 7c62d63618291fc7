/*
 * Counts a style's holders and keeps its list of automatic tied notes.
 */
#include "midi/model/CMidiStyle.h"

#include "midi/model/CMidiNote.h"
#include "midi/model/MidiComparers.h"

CMidiStyle::CMidiStyle(MidiGroupType type) : CMidiNormalEventAddingGroup(type), m_nTimeOffset(0), m_nRefCount(0) {}

int CMidiStyle::DecDel() {
  // The count is kept in a local, since the member is gone after the delete.
  const int count = --m_nRefCount;
  if (count <= 0) delete this;
  return count;
}

void CMidiStyle::AdoptTiedNotes(CMidiNote* note) {
  for (CMidiNote* tied = note->GetNextTiedNote(); tied != nullptr; tied = tied->GetNextTiedNote()) {
    // A note this style already owns is skipped, so a second call lists nothing twice.
    if (tied->GetAutomaticGroup() == this) continue;
    tied->SetAutomaticGroup(this);
    GetAddedEvents().push_back(tied);
  }
}

void CMidiStyle::SortAddedEvents() { GetAddedEvents().sort(MidiTrackEventComparerSamePart); }
