/*
 * Turns a fermata on a score chunk into two tempo changes in the tempo track and takes them back
 * when it no longer applies. RecalculateGroup drives the work: MakePlan finds the span, the
 * surrounding tempos and the slowed BPM without changing anything, then PutTempo places or reuses
 * an event at either end. The slots m_pStartTempo and m_pEndTempo hold the events this group put
 * in; an empty slot can also mean that another group's event on that tick is shared. m_pChunk
 * decides which measures the group is registered with, so it is changed through
 * SetCorrespondingScoreDurationChunk.
 */
#include "midi/model/CMidiFermata.h"

#include <algorithm>
#include <cmath>

#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTempo.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/CScore2Midi.h"
#include "midi/model/MidiTwinLookup.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CNoteBaseChunk.h"
#include "midi/model/MidiModelShared.h"

namespace {

CMidiTempo* AsTempo(CMidiTrackEvent* event) { return dynamic_cast<CMidiTempo*>(event); }

// An event that sits in a measure has to leave through RemoveSelf; one that was not placed yet has
// no measure and is deleted directly.
void DeleteEvent(CMidiTrackEvent* event) {
  if (event == nullptr) return;
  if (event->GetMeasure() != nullptr)
    event->RemoveSelf();
  else
    delete event;
}

}  // namespace

CMidiFermata::CMidiFermata(unsigned int id)
    : CMidiNoteGroup(MIDI_GROUP_FERMATA, id),
      m_pChunk(nullptr),
      m_pStartTempo(nullptr),
      m_pEndTempo(nullptr),
      m_bRemoving(false) {}

CMidiFermata::~CMidiFermata() {
  // Called here as well because the setter does nothing about tempos when the chunk is already
  // null.
  RemoveTempos();
  SetCorrespondingScoreDurationChunk(nullptr);
}

void CMidiFermata::GetChunkMeasures(CMidiMeasure*& own, CMidiMeasure*& tempo) const {
  own = MidiTwinOfChunkMeasure(m_pChunk);
  tempo = own != nullptr && own->GetSystem() != nullptr ? own->GetSystem()->GetTempoMeasure() : nullptr;
}

void CMidiFermata::SetCorrespondingScoreDurationChunk(CDurationChunk* chunk) {
  if (chunk != m_pChunk) {
    RemoveTempos();
    CMidiMeasure* own;
    CMidiMeasure* tempo;
    // The old measures are looked up while m_pChunk still names the old chunk. It is null while
    // the group leaves them, so a recalculation arriving in between finds no plan and writes no
    // tempo.
    GetChunkMeasures(own, tempo);
    m_pChunk = nullptr;
    if (own != nullptr) own->RemoveGroup(this);
    if (tempo != nullptr && tempo != own) tempo->RemoveGroup(this);
    m_pChunk = chunk;
    GetChunkMeasures(own, tempo);
    if (own != nullptr) own->AddGroup(this);
    if (tempo != nullptr && tempo != own) tempo->AddGroup(this);
  }
  ReassociateNotes();
}

void CMidiFermata::ReassociateNotes() {
  RemoveAllNotes();
  if (m_pChunk == nullptr || m_pChunk->GetType() == CDurationChunk::kRestType) return;
  for (CNoteBaseChunk* note = m_pChunk->GetFirstNote(); note != nullptr; note = m_pChunk->GetNextNote(note)) {
    CMidiNote* twin = MidiTwinOfNote(note);
    if (twin != nullptr && twin->GetMeasure() != nullptr) InsertNote(twin);
  }
}

void CMidiFermata::GetUsedMeasures(std::vector<CMidiMeasure*>& measures) const {
  measures.clear();
  CMidiMeasure* own;
  CMidiMeasure* tempo;
  GetChunkMeasures(own, tempo);
  if (own == nullptr) return;
  measures.push_back(own);
  if (tempo != nullptr && tempo != own) measures.push_back(tempo);
}

void CMidiFermata::Reassociate() {
  CMidiNoteGroup::Reassociate();
  ReassociateNotes();
}

void CMidiFermata::RemoveAutomaticEvent(CMidiTrackEvent* event) {
  // While the fermata deletes its own events, the slots concerned have already been cleared by the
  // code that set the flag.
  if (m_bRemoving) return;
  if (event == m_pStartTempo) m_pStartTempo = nullptr;
  if (event == m_pEndTempo) m_pEndTempo = nullptr;
}

void CMidiFermata::RemoveTempos() {
  m_bRemoving = true;
  // The slots are emptied before the deletions, so that neither points to a dying event.
  CMidiTempo* start = m_pStartTempo;
  CMidiTempo* end = m_pEndTempo;
  m_pStartTempo = nullptr;
  m_pEndTempo = nullptr;
  DeleteEvent(start);
  if (end != start) DeleteEvent(end);
  m_bRemoving = false;
}

bool CMidiFermata::MakePlan(Plan& plan) const {
  if (m_pChunk == nullptr || m_pChunk->GetFermata() == 0) return false;
  // The percentage is read as a signed byte: 50 means half speed, while 200 would become -56 and
  // count as no fermata.
  const int percent = static_cast<signed char>(m_pChunk->GetFermataValue());
  if (percent < 1) return false;
  CMidiMeasure* own;
  CMidiMeasure* tempo;
  GetChunkMeasures(own, tempo);
  if (own == nullptr || tempo == nullptr || tempo->GetTrack() == nullptr) return false;
  long offset = 0;
  const long duration = CScore2Midi::GetMidiDuration(m_pChunk, tempo, offset);
  if (duration <= 0) return false;
  plan.track = tempo->GetTrack();
  // A tempo measure can only have come from own's system, so the system needs no null test here.
  plan.start = own->GetSystem()->GetStartTime() + offset;
  plan.end = plan.start + duration;
  plan.before = GetLastTempo(plan.track, m_pStartTempo, plan.start);
  if (plan.before == nullptr) plan.before = GetMidiDefaultTempo(tempo);
  if (plan.before == nullptr) return false;
  // A tempo change inside the fermata's span is picked up here, so the music goes on at the newer
  // tempo and not at the one in force at the start.
  plan.after = GetLastTempo(plan.track, m_pStartTempo, plan.end);
  if (plan.after == nullptr) plan.after = plan.before;
  // Rounds to the nearest BPM: 90 at 75 percent is 67.5, plus 0.5 gives 68. A result of 0, as from
  // 1 BPM at 10 percent, is raised to 1.
  plan.bpm = std::max(static_cast<long>(std::trunc(static_cast<double>(plan.before->GetBPM()) * percent / 100.0 + 0.5)),
                      1L);
  return true;
}

void CMidiFermata::RecalculateGroup(CMidiMeasure*) {
  Plan plan;
  if (!MakePlan(plan)) {
    RemoveTempos();
    return;
  }
  // Carried as the event's tempo value and not as BPM, so that restoring it loses nothing to
  // rounding.
  long restore = plan.after->GetTempo();
  // If the end falls inside another fermata, the slower tempo wins: with 120 BPM afterwards and
  // the other one playing 60, 60 is restored; with the other one at 130, 120 stays.
  // GetEffectiveBPM goes through MakePlan, which does not come back here, so two overlapping
  // fermatas cannot call each other endlessly.
  CMidiFermata* other = GetEffectiveFermata(plan.track, this, plan.end);
  if (other != nullptr) {
    const long slower = other->GetEffectiveBPM();
    if (slower > 0 && slower < plan.after->GetBPM()) restore = CMidiTempo::BPMToMidiTempo(slower);
  }
  // The value is set on whatever event PutTempo returns, which may belong to another group on the
  // same tick.
  PutTempo(plan.track, plan.start, m_pStartTempo, false)->SetBPM(plan.bpm);
  PutTempo(plan.track, plan.end, m_pEndTempo, true)->SetTempo(restore);
}

void CMidiFermata::MarkAllForRecalculation() {
  if (CMidiMeasure* own = MidiTwinOfChunkMeasure(m_pChunk)) own->MarkForRecalculation(false);
}

void CMidiFermata::MarkMeasureForRecalculation(CMidiMeasure*) { MarkAllForRecalculation(); }

long CMidiFermata::GetAbsStartTime() const {
  CMidiMeasure* own = MidiTwinOfChunkMeasure(m_pChunk);
  if (own == nullptr || own->GetSystem() == nullptr) return 0;
  return own->GetSystem()->GetStartTime() + own->GetMidiOffset(m_pChunk->GetTimePos());
}

long CMidiFermata::GetAbsEndTime() const {
  CMidiMeasure* own = MidiTwinOfChunkMeasure(m_pChunk);
  if (own == nullptr || own->GetSystem() == nullptr) return 0;
  long offset = 0;
  const long duration = CScore2Midi::GetMidiDuration(m_pChunk, own, offset);
  return own->GetSystem()->GetStartTime() + offset + duration;
}

// Computed afresh from the plan and not read from the start event, so it also answers for a
// fermata whose tempos are not written yet.
long CMidiFermata::GetEffectiveBPM() const {
  Plan plan;
  return MakePlan(plan) ? plan.bpm : -1;
}

bool CMidiFermata::IsFromFermata(const CMidiTempo* tempo) {
  return tempo != nullptr && tempo->GetAutomaticGroup() != nullptr &&
         tempo->GetAutomaticGroup()->GetGroupType() == MIDI_GROUP_FERMATA;
}

CMidiTempo* CMidiFermata::GetLastTempo(CMidiTrack* track, CMidiTempo* own, long time) {
  CMidiTrackEvent* event;
  // With own on the tick the search starts before it, so a tempo that follows own on the same tick
  // is not taken for the one it interrupted. Otherwise time + 1 lets events exactly at time count.
  if (own != nullptr && own->GetMeasure() != nullptr && own->GetAbsTime() == time)
    event = track->GetPrevEvent(own, STATUS_META, CMidiTempo::kMetaType);
  else
    event = track->GetLastEventForTime(time + 1, STATUS_META, CMidiTempo::kMetaType);
  while (event != nullptr && IsFromFermata(AsTempo(event)))
    event = track->GetPrevEvent(event, STATUS_META, CMidiTempo::kMetaType);
  return AsTempo(event);
}

CMidiFermata* CMidiFermata::GetEffectiveFermata(CMidiTrack* track, CMidiFermata* except, long time) {
  CMidiMeasure* measure = track->GetMeasureForTime(time, true);
  if (measure == nullptr || measure->GetSystem() == nullptr) return nullptr;
  CMidiMeasure* tempo = measure->GetSystem()->GetTempoMeasure();
  if (tempo == nullptr) return nullptr;
  CMidiFermata* found = nullptr;
  // This finds other fermatas because the setter registers each with the tempo measure of its bar.
  for (CMidiNoteGroup* group : tempo->GetGroups()) {
    auto* fermata = dynamic_cast<CMidiFermata*>(group);
    if (fermata == nullptr || fermata == except) continue;
    const long end = fermata->GetAbsEndTime();
    // Both bounds are strict: for time 480 a fermata from 240 to 960 counts, one that starts or
    // ends at 480 does not. Of two with the same end the first in the list stays.
    if (fermata->GetAbsStartTime() < time && time < end && (found == nullptr || end > found->GetAbsEndTime()))
      found = fermata;
  }
  return found;
}

CMidiTempo* CMidiFermata::PutTempo(CMidiTrack* track, long time, CMidiTempo*& slot, bool allowAtBarEnd) {
  CMidiMeasure* measure = track->GetMeasureForTime(time, allowAtBarEnd);
  CMidiTrackEvent* event = nullptr;
  if (measure != nullptr && measure->GetSystem() != nullptr)
    event = measure->GetLastEventForTime(time - measure->GetSystem()->GetStartTime() + 1, STATUS_META,
                                         CMidiTempo::kMetaType);
  CMidiTrackEvent* earliestAtTime = nullptr;
  // Walks back over the tempo events on this tick until it meets the own event or an earlier tick,
  // remembering the earliest one passed.
  while (event != nullptr && event != slot && event->GetAbsTime() == time) {
    earliestAtTime = event;
    event = measure->GetPrevEvent(event, STATUS_META, CMidiTempo::kMetaType);
  }
  if (event != nullptr && event == slot) {
    // The own event may also be the nearest one before the tick; it then moves up.
    if (slot->GetAbsTime() != time) track->MoveEvent(slot, time, allowAtBarEnd);
    return slot;
  }
  // Two fermatas ending on tick 960 meet here: the second finds the first one's event, gives up
  // its own and shares that one. An event without a group is left alone and the own event is
  // placed besides it.
  if (earliestAtTime != nullptr && earliestAtTime->GetAutomaticGroup() != nullptr) {
    CMidiTempo* own = slot;
    slot = nullptr;
    m_bRemoving = true;
    DeleteEvent(own);
    m_bRemoving = false;
    return AsTempo(earliestAtTime);
  }
  if (slot == nullptr) slot = new CMidiTempo(NewMidiID(measure != nullptr ? measure : track->GetLastMeasure()));
  // Marked with its group before it enters the track, so that IsFromFermata already holds for it
  // there.
  slot->SetAutomaticGroup(this);
  track->MoveEvent(slot, time, allowAtBarEnd);
  return slot;
}
