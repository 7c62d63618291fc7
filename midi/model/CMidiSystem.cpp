/*
 * Keeps one bar of a MIDI part in time with its neighbours, with its score twin and with the undo
 * system. Lengths are derived from the signature or the score bar, and UpdateStartTime chains them
 * into start ticks, so a change of meter, multi-rest or lock ends in that walk. The conversions
 * between ticks, score units and bars, beats and ticks build on the same lengths. The Op methods
 * pass a change to the score bar when the bar has one and otherwise run atoms on the operator,
 * while the plain setters change the model directly. Signature and tempo events sit in the measure
 * of slot 0, and whether that measure holds a signature event decides how far a meter reaches.
 */
#include "midi/model/CMidiSystem.h"

#include <algorithm>
#include <cstdint>

#include "midi/model/CMidi.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiMetaEOT.h"
#include "midi/model/CMidiMetaKeySignature.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiTempo.h"
#include "midi/model/CMidiTimeSignature.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/atoms/COpMidiEventDel.h"
#include "midi/model/atoms/COpMidiSystemDel.h"
#include "midi/model/atoms/COpMidiSystemIns.h"
#include "midi/model/atoms/COpMidiTimeSignatureChg.h"
#include "operations/CScoreOperator.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "midi/model/MidiModelShared.h"

namespace {

// Undo name of inserting a MIDI bar.
const unsigned int IDS_UNDO_INSERT_BAR = 44174;
const unsigned int IDS_UNDO_REMOVE_BAR = 44175;

// The bar-relative duration split of GetMeasureBeatDuration, added to what
// the caller has gathered so far.
struct BeatSplit {
  int bars = 0;
  int beats = 0;
  int ticks = 0;
};

}  // namespace

// The slots are still null when SetSignature runs here, so there is no tempo measure yet and the
// default 4/4 is stored without making a signature event.
CMidiSystem::CMidiSystem(unsigned int id, CMidiPart* part)
    : CMidiObject(id),
      m_pPart(part),
      m_nStartTime(0),
      m_nMultiRest(1),
      m_bLocked(true),
      m_nIndex(-1) {
  if (part != nullptr) m_Measures.assign(static_cast<size_t>(part->GetNumTracks(false)), nullptr);
  SetSignature(4, 4, 120, 8);
}

CMidiSystem::~CMidiSystem() = default;

// The link is kept as a general score object. The checked cast gives null both when there is no
// twin and when the twin is not a CSystem.
CSystem* CMidiSystem::GetCorrespondingScoreSystem() const {
  return dynamic_cast<CSystem*>(GetCorrespondingScoreObject());
}

void CMidiSystem::SetCorrespondingScoreSystem(CSystem* system) { SetCorrespondingScoreObject(system); }

// The cast is unchecked, so a chain of linked bars must hold CMidiSystem items only.
CMidiSystem* CMidiSystem::GetPrevSystem() const {
  return static_cast<CMidiSystem*>(GetPrevItem());
}

CMidiSystem* CMidiSystem::GetNextSystem() const {
  return static_cast<CMidiSystem*>(GetNextItem());
}

// Slot order must stay the part's track order, because GetMeasureByTrack uses the track's index as
// the slot. The new slot stays null until SetMeasure fills it.
void CMidiSystem::InsertTrack(int index) { m_Measures.insert(m_Measures.begin() + index, nullptr); }

// Drops only the pointer; the measure itself belongs to its track.
void CMidiSystem::RemoveTrack(int index) { m_Measures.erase(m_Measures.begin() + index); }

int CMidiSystem::FindMeasure(const CMidiMeasure* measure) const {
  // Without this test a null argument would match the first empty slot and be reported as found.
  if (measure == nullptr) return -1;
  auto it = std::find(m_Measures.begin(), m_Measures.end(), measure);
  return it == m_Measures.end() ? -1 : static_cast<int>(it - m_Measures.begin());
}

CMidiMeasure* CMidiSystem::GetMeasureByID(unsigned int id) const {
  for (CMidiMeasure* measure : m_Measures)
    if (measure != nullptr && measure->GetID() == id) return measure;
  return nullptr;
}

CMidiMeasure* CMidiSystem::GetMeasureByTrack(const CMidiTrack* track) const {
  if (m_pPart == nullptr || track == nullptr) return nullptr;
  int index = m_pPart->FindTrack(track);
  // The slots are a separate vector from the part's track list, so a track index is checked
  // against their number before it is used.
  if (index < 0 || index >= GetNumMeasures()) return nullptr;
  return m_Measures[static_cast<size_t>(index)];
}

CMidiMeasure* CMidiSystem::GetMeasureByTrackID(unsigned int id) const {
  return m_pPart == nullptr ? nullptr : GetMeasureByTrack(m_pPart->GetTrackByID(id));
}

CMidiMeasure* CMidiSystem::GetUpMeasure(const CMidiMeasure* measure) const {
  int slot = FindMeasure(measure);
  // Covers two cases at once: -1 for a measure of another bar and 0 for the top slot, which has
  // nothing above it.
  return slot <= 0 ? nullptr : m_Measures[static_cast<size_t>(slot - 1)];
}

CMidiMeasure* CMidiSystem::GetDownMeasure(const CMidiMeasure* measure) const {
  int slot = FindMeasure(measure);
  if (slot < 0 || slot + 1 >= GetNumMeasures()) return nullptr;
  return m_Measures[static_cast<size_t>(slot + 1)];
}

long CMidiSystem::GetDivision() const {
  // Zero means there is no root to take a division from. The score conversions and GetBeatDuration
  // then give 0, and the bar length falls back to its minimum of one tick.
  if (m_pPart == nullptr || m_pPart->GetMidi() == nullptr) return 0;
  return m_pPart->GetMidi()->GetDivision();
}

long CMidiSystem::GetMeasureBaseDurationFixed() const {
  // Multiplying before dividing keeps the precision: 6/8 at 480 ticks a quarter gives 480 * 6 * 4
  // / 8 = 1440. SetSignature keeps the denominator at 1 or more, so the division is defined.
  long length = (GetDivision() * m_Signature.m_nNumerator * 4) / m_Signature.m_nDenominator;
  // A bar is at least one tick long, so that a run of bars always advances.
  return std::max(length, 1L);
}

long CMidiSystem::GetMeasureBaseDuration() const {
  CSystem* scoreBar = GetCorrespondingScoreSystem();
  // Only an unlocked bar with a twin follows the score: content of 129024 units at 480 ticks a
  // quarter makes 1440 ticks. An empty score bar still counts as one tick.
  if (!m_bLocked && scoreBar != nullptr) return std::max(GetMidiOffset(scoreBar->GetFullTime()), 1L);
  return GetMeasureBaseDurationFixed();
}

long CMidiSystem::GetMeasureDuration(long division) const {
  // Uses the signature alone with the division passed in, so neither the root's present division
  // nor the length of the score bar enters the result.
  long length = (division * m_Signature.m_nNumerator * 4) / m_Signature.m_nDenominator;
  return std::max(length, 1L) * m_nMultiRest;
}

long CMidiSystem::GetEndTime() const {
  // Relies on the next bar's stored start, so it is right only after UpdateStartTime has run for
  // the latest change of length. The last bar adds its own length instead.
  if (CMidiSystem* next = GetNextSystem()) return next->GetStartTime();
  return m_nStartTime + BarLength();
}

long CMidiSystem::GetBeatDuration() const {
  if (m_Signature.m_nDenominator == 0) return 0;
  return (GetDivision() * 4) / m_Signature.m_nDenominator;
}

int CMidiSystem::GetBeatForTime(long offset, int* tick) const {
  long beat = GetBeatDuration();
  // Without a beat length the whole offset is handed back as ticks of beat 0, which also avoids
  // dividing by zero.
  if (beat <= 0) {
    if (tick != nullptr) *tick = static_cast<int>(offset);
    return 0;
  }
  if (tick != nullptr) *tick = static_cast<int>(offset % beat);
  // Beats count from 0: in 4/4 at 480 ticks a quarter, offset 1000 is beat 2 with 40 ticks left
  // over.
  return static_cast<int>(offset / beat);
}

// 64-bit intermediates: the products of long bars at fine divisions (a 7/4
// bar at 960 ticks a quarter) exceed 32 bits, where they would wrap.
long CMidiSystem::GetMidiOffset(unsigned long scoreTime) const {
  int64_t division = GetDivision();
  if (division <= 0) return 0;
  return static_cast<long>(static_cast<int64_t>(scoreTime) * division / 43008);
}

// Rounded up, so that GetMidiOffset, which rounds down, gives the same
// tick back: at a division that does not divide 43008 (120 ticks a quarter
// makes 358.4 units a tick) a rounded-down position came back one tick
// early, and an event placed in the score from a MIDI view was not found
// again at its own time.
long CMidiSystem::GetScoreTimePos(long ticks) const {
  int64_t division = GetDivision();
  if (division <= 0) return 0;
  // Both sides carry the same factor of 8 (344064 is 43008 * 8), so it cancels out. At division
  // 120, tick 1 is 344064 / 960 = 358.4, rounded up to 359, and GetMidiOffset turns 359 back into
  // 1; 358 would give 0.
  const int64_t units = static_cast<int64_t>(ticks) * 344064, per = division * 8;
  // Division truncates towards zero, which rounds a negative up already.
  return static_cast<long>(units > 0 ? (units + per - 1) / per : units / per);
}

namespace {

// Adds to split and calls itself at each change of signature. At 480 ticks a quarter, 4800 ticks
// over two 4/4 bars and then a 3/4 bar use 3840 in the first run and pass 960 on, which gives 2
// bars and 2 beats. Beats from different runs are summed without being carried into bars.
void SplitDuration(const CMidiSystem* system, long duration, BeatSplit& split) {
  // The run of following bars that share this bar's signature covers `part`;
  // what lies beyond it goes to the first bar with another signature.
  long part = 0;
  long rest = duration;
  const CMidiSystem* bar = system;
  while (true) {
    long length = bar->GetMeasureDuration();
    CMidiSystem* next = bar->GetNextSystem();
    // The last bar takes whatever remains, even beyond its end, so a duration longer than the part
    // is still counted in full.
    if (rest <= length || next == nullptr) {
      part += rest;
      break;
    }
    part += length;
    rest -= length;
    if (!(next->GetSignature() == system->GetSignature())) {
      SplitDuration(next, rest, split);
      break;
    }
    bar = next;
  }
  // The base length leaves out the multi-rest while the walk above includes it, so a system
  // standing for four bars counts as four.
  long barLength = system->GetMeasureBaseDuration();
  long beat = system->GetBeatDuration();
  split.bars += static_cast<int>(part / barLength);
  long inBar = part % barLength;
  if (beat > 0) {
    split.beats += static_cast<int>(inBar / beat);
    split.ticks += static_cast<int>(inBar % beat);
  } else {
    split.ticks += static_cast<int>(inBar);
  }
}

}  // namespace

void CMidiSystem::GetMeasureBeatDuration(long, long duration, int& bars, int& beats, int* ticks) const {
  BeatSplit split;
  SplitDuration(this, duration, split);
  bars = split.bars;
  beats = split.beats;
  if (ticks != nullptr) *ticks = split.ticks;
}

long CMidiSystem::GetTimeForMeasureBeatDuration(long, int bars, int beats, int ticks) const {
  long time = 0;
  const CMidiSystem* bar = this;
  int left = m_nMultiRest;  // bars the current system still offers
  while (bars > 0) {
    // One system may stand for several bars, so the walk moves on only when its multi-rest count
    // is used up.
    if (left == 0) {
      CMidiSystem* next = bar->GetNextSystem();
      if (next == nullptr) break;  // bars beyond the last system are not counted
      bar = next;
      left = bar->GetMultiRest();
    }
    time += bar->GetMeasureBaseDuration();
    --bars;
    --left;
  }
  // When the counted bars end exactly at a system's end, the beats belong to the next one, whose
  // beat may differ. From a 4/4 bar followed by 6/8 at 480 ticks a quarter, 1 bar and 1 beat are
  // 1920 + 240 = 2160 ticks.
  if (left == 0 && bar->GetNextSystem() != nullptr) bar = bar->GetNextSystem();
  if (beats > 0) time += beats * bar->GetBeatDuration();
  return time + ticks;
}

void CMidiSystem::UpdateStartTime() {
  // Playback is stopped before the first start changes, so it does not run on while the bars are
  // being moved.
  if (m_pPart != nullptr) m_pPart->StopPlaybackOnMidiChange();
  for (CMidiSystem* bar = this; bar != nullptr; bar = bar->GetNextSystem()) {
    CMidiSystem* prev = bar->GetPrevSystem();
    // Each start builds on the one before it, so the walk must go forwards, and the bars ahead of
    // this one must already have correct starts.
    bar->m_nStartTime = prev == nullptr ? 0 : prev->m_nStartTime + prev->BarLength();
  }
}

void CMidiSystem::SetMultiRest(int count) {
  m_nMultiRest = std::max(count, 1);
  UpdateStartTime();
}

bool CMidiSystem::HasScoreMultiRest() const {
  CSystem* scoreBar = GetCorrespondingScoreSystem();
  // The score side marks an ordinary bar with 0, while m_nMultiRest uses 1 for it; the two counts
  // are not interchangeable.
  return scoreBar != nullptr && scoreBar->GetMultiRest() > 0;
}

void CMidiSystem::OpChangeMultiMeasureRest(CScoreOperator* op, int count) {
  if (CSystem* scoreBar = GetCorrespondingScoreSystem()) scoreBar->SetMultiRest(op, count);
}

void CMidiSystem::OpRemoveMultiMeasureRest(CScoreOperator* op) {
  if (HasScoreMultiRest()) OpChangeMultiMeasureRest(op, 0);
}

void CMidiSystem::SetLockToTimeSignature(bool locked) {
  if (m_bLocked == locked) return;
  // The flag must change before the starts are recomputed, because GetMeasureBaseDuration reads it
  // to choose between signature and score length.
  m_bLocked = locked;
  UpdateStartTime();
  SetupTimePosFromScore();
}

void CMidiSystem::SetupTimePosFromScore() {
  for (CMidiMeasure* measure : m_Measures)
    if (measure != nullptr) measure->MarkForRecalculation(false);
  // The loop above only marks the measures, and the part's recalculator then handles them in one
  // pass.
  if (m_pPart != nullptr) m_pPart->GetRecalculator().RecalculateDirtyMeasures(true);
}

void CMidiSystem::SetSignature(const CMidiTimeSignatureData& data) {
  SetSignature(data.m_nNumerator, data.m_nDenominator, data.m_nClocks, data.m_nThirtySeconds);
}

void CMidiSystem::SetSignature(int numerator, int denominator, int clocks, int thirtySeconds) {
  // A zero or negative meter would make bars without length.
  CMidiTimeSignatureData data{std::max(numerator, 1), std::max(denominator, 1), clocks, thirtySeconds};
  m_Signature = data;
  // The following bars take the new meter before UpdateStartTime below, because their lengths
  // depend on it. The walk stops at a bar with its own event, which starts a meter of its own.
  for (CMidiSystem* bar = GetNextSystem(); bar != nullptr && !bar->HasOwnSignatureEvent();
       bar = bar->GetNextSystem())
    bar->m_Signature = data;
  UpdateStartTime();

  CMidiMeasure* tempo = GetTempoMeasure();
  // A bar that already has its own signature event needs no second one.
  if (tempo == nullptr || HasOwnSignatureEvent()) return;
  CMidiSystem* prev = GetPrevSystem();
  // An event is needed only where the meter changes. The first bar has no predecessor to inherit
  // from, so it gets one even for 4/4.
  if (prev != nullptr && prev->m_Signature == m_Signature) return;
  CMidi* midi = m_pPart == nullptr ? nullptr : m_pPart->GetMidi();
  auto* event = new CMidiTimeSignature(midi == nullptr ? 0 : midi->GenID());
  tempo->InsertEvent(event);
}

CMidiTimeSignature* CMidiSystem::GetSignatureEvent() const {
  CMidiMeasure* tempo = GetTempoMeasure();
  if (tempo == nullptr) return nullptr;
  // The first match is taken, and events with a negative played time are passed over. SetSignature
  // stops its walk at a bar where this finds an event.
  for (CMidiTrackEvent* event : tempo->GetEvents())
    if (event->GetStatus() == 0xFF && event->GetEventSubType() == META_TIME_SIGNATURE &&
        event->GetTime(MIDI_TIME_PLAYED) >= 0)
      return dynamic_cast<CMidiTimeSignature*>(event);
  return nullptr;
}

CMidiTimeSignature* CMidiSystem::OpChangeTimeSignature(CScoreOperator* op, const CMidiTimeSignatureData& data) {
  // Equal values alone are not enough to stop: a bar that merely inherits its meter goes on, so
  // that it can get an event of its own.
  if (m_Signature == data && HasOwnSignatureEvent()) return GetSignatureEvent();
  if (CSystem* scoreBar = GetCorrespondingScoreSystem())
    scoreBar->SetTimeSignature(op, data.m_nNumerator, data.m_nDenominator);
  else
    CMidiAtomOperation::Run(op, new COpMidiTimeSignatureChg(this, data));
  return GetSignatureEvent();
}

CMidiTimeSignature* CMidiSystem::OpChangeTimeSignature(CScoreOperator* op, int numerator, int denominator) {
  if (GetNumerator() == numerator && GetDenominator() == denominator && HasOwnSignatureEvent())
    return GetSignatureEvent();
  CMidiTimeSignatureData data = m_Signature;
  data.m_nNumerator = numerator;
  data.m_nDenominator = denominator;
  return OpChangeTimeSignature(op, data);
}

// Key signatures.

CMidiMetaKeySignature* CMidiSystem::GetKeySignature(int track) const {
  if (m_pPart == nullptr || track < 0 || track >= m_pPart->GetNumTracks(false)) return nullptr;
  CMidiTrack* midiTrack = m_pPart->GetTrack(static_cast<unsigned int>(track));
  // The event found may lie in an earlier bar whose key still holds here. SetKeySignature and
  // RemoveKeySignature therefore compare the event's system with this bar before they change or
  // remove it.
  if (auto* key = dynamic_cast<CMidiMetaKeySignature*>(
          midiTrack->GetLastEventForTime(GetEndTime(), STATUS_META, CMidiMetaKeySignature::kMetaType)))
    return key;
  CMidiMeasure* measure = GetMeasureByTrack(midiTrack);
  if (measure == nullptr) return nullptr;
  return dynamic_cast<CMidiMetaKeySignature*>(
      measure->GetNextEventForTime(0, STATUS_META, CMidiMetaKeySignature::kMetaType));
}

CMidiMetaKeySignature* CMidiSystem::GetKeySignature() const {
  if (m_pPart == nullptr) return nullptr;
  for (int track = 0; track < m_pPart->GetNumTracks(false); ++track)
    if (CMidiMetaKeySignature* key = GetKeySignature(track)) return key;
  return nullptr;
}

void CMidiSystem::SetKeySignature(int track, int key, int tonality) {
  CMidiMetaKeySignature* current = GetKeySignature(track);
  if (current != nullptr && current->GetKey() == key && current->GetTonality() == tonality) return;
  CMidiSystem* previous = GetPrevSystem();
  CMidiMetaKeySignature* before = previous != nullptr ? previous->GetKeySignature(track) : nullptr;
  // The previous bar already supplies the wanted key. If that bar has key 1, this one has its own
  // event with key 2 and key 1 is asked for, this bar's event is removed and key 1 carries on.
  if (before != nullptr && before != current && before->GetKey() == key && before->GetTonality() == tonality) {
    if (current != nullptr && current->GetMeasure() != nullptr)
      current->RemoveSelfFromMeasure(current->GetMeasure(), true);
    return;
  }
  // An event from an earlier bar must not be edited, since that would change the key of the bars
  // in between; a new one is placed at time 0 of this bar instead.
  if (current == nullptr || current->GetMeasure() == nullptr || current->GetMeasure()->GetSystem() != this) {
    CMidiMeasure* measure = GetMeasureByTrack(m_pPart->GetTrack(static_cast<unsigned int>(track)));
    CMidi* midi = m_pPart->GetMidi();
    if (measure == nullptr) return;
    current = new CMidiMetaKeySignature(midi != nullptr ? midi->GenID() : MIDI_NO_ID);
    current->SetTimes(0, 0);
    measure->InsertEvent(current);
    measure->SortEvent(current);
  }
  current->SetKey(key);
  current->SetTonality(tonality);
}

void CMidiSystem::RemoveKeySignature(int track) {
  CMidiMetaKeySignature* key = GetKeySignature(track);
  if (key != nullptr && key->GetMeasure() != nullptr && key->GetMeasure()->GetSystem() == this) key->RemoveSelf();
}

void CMidiSystem::OpChangeKeySignature(CScoreOperator* op, int key, int tonality) {
  for (CMidiMeasure* measure : m_Measures)
    if (measure != nullptr) measure->OpChangeKeySignature(op, key, tonality);
}

void CMidiSystem::OpChangeTempoOnMeasureStart(CScoreOperator* op, long tempo) {
  CMidi* midi = m_pPart != nullptr ? m_pPart->GetMidi() : nullptr;
  if (op == nullptr || midi == nullptr) return;
  // One tick is added so that a tempo event exactly on the bar's start falls within the search.
  if (CMidiTempo* inForce = midi->GetLastTempoForTime(GetStartTime() + 1)) {
    // Changing an event from an earlier bar also alters the tempo between that event and this bar.
    // An equal tempo records no undo step.
    if (inForce->GetTempo() != tempo) inForce->OpChangeTempo(op, tempo);
    return;
  }
  if (CMidiMeasure* measure = GetTempoMeasure()) CMidiTempo::OpInsert(op, measure, 0, tempo);
}

CMidiSystem* CMidiSystem::OpInsert(CScoreOperator* op, CMidiPart* part, int index) {
  if (op == nullptr) return nullptr;
  if (CPart* scorePart = part->GetCorrespondingPart()) {
    // A score part's bars come from the score: the new score bar's twin.
    CSystemManager* grid = scorePart->GetSystemManager();
    // A negative index is raised to 0 first, as the unsigned cast would turn it into a huge
    // position.
    CSystem* bar = grid != nullptr ? grid->InsertNewSystem(op, static_cast<unsigned long>(std::max(index, 0)), false) : nullptr;
    return bar != nullptr ? bar->GetCorrespondingMidiSystem() : nullptr;
  }
  op->BeginOperation(IDS_UNDO_INSERT_BAR);
  unsigned int id = op->GetNewID();
  CMidiSystem* system = nullptr;
  if (CMidiAtomOperation::Run(op, new COpMidiSystemIns(part, id, index))) {
    // The atom creates the bar, so it is looked up by the id reserved above. If the atom fails,
    // system stays null and the undo group is still closed below.
    system = part->GetSystemByID(id);
    // The signature is passed whole, so clocks and thirty-seconds are taken over too. A bar
    // without a predecessor keeps the constructor's 4/4.
    if (CMidiSystem* prev = system->GetPrevSystem()) system->OpChangeTimeSignature(op, prev->GetSignature());
    for (int track = 0; track < part->GetNumTracks(false); ++track)
      CMidiMeasure::OpInsert(op, part->GetTrack(static_cast<unsigned int>(track)), system);
  }
  op->FinishOperation();
  return system;
}

void CMidiSystem::OpRemove(CScoreOperator* op) {
  if (op == nullptr) return;
  if (CSystem* scoreBar = GetCorrespondingScoreSystem()) {
    scoreBar->Remove(op);
    return;
  }
  op->BeginOperation(IDS_UNDO_REMOVE_BAR);
  // Runs from the last slot to the first, so that undo, which takes the steps backwards, restores
  // the tempo measure before the others.
  for (int slot = GetNumMeasures() - 1; slot >= 0; --slot)
    if (CMidiMeasure* measure = GetMeasure(static_cast<unsigned int>(slot))) measure->OpRemove(op);
  // The values do not change; the step is there for its place in the undo order, where it comes
  // after the bar and before the measures. OpChangeTimeSignature skips it only while the bar still
  // has its own signature event.
  OpChangeTimeSignature(op, m_Signature);
  CMidiAtomOperation::Run(op, new COpMidiSystemDel(this));
  op->FinishOperation();
}

void CMidiSystem::RemoveMidiOnlyTempoEventsForScore(CScoreOperator* op) {
  CMidiMeasure* tempo = GetTempoMeasure();
  CMidiTrack* track = tempo != nullptr ? tempo->GetTrack() : nullptr;
  CMidi* midi = m_pPart != nullptr ? m_pPart->GetMidi() : nullptr;
  if (op == nullptr || track == nullptr || midi == nullptr) return;
  // The events are gathered first because deleting them inside the loop would change the list
  // being walked.
  std::vector<CMidiTrackEvent*> leaving;
  for (CMidiTrackEvent* event : tempo->GetEvents()) {
    if (event == track->GetEOT() || event == static_cast<CMidiTrackEvent*>(midi->GetDefaultTempoEvent())) continue;
    // Events with a score twin or an automatic group are not MIDI-only, so they stay.
    if (event->GetCorrespondingScoreObject() != nullptr || event->GetAutomaticGroup() != nullptr) continue;
    if (event->GetStatus() == 0xFF && event->GetEventSubType() == CMidiTimeSignature::kMetaType) continue;
    if (event->GetStatus() == 0x80) continue;  // a note's end leaves with its note
    leaving.push_back(event);
  }
  for (CMidiTrackEvent* event : leaving) {
    CMidiPath path = CMidiAtomOperation::MakePath(m_pPart, this, track);
    // The path names the bar and track, and the event's id completes it, so the atom does not
    // depend on a measure pointer.
    path.m_nEvent = event->GetID();
    CMidiAtomOperation::Run(op, new COpMidiEventDel(midi, path, event->GetTime(MIDI_TIME_PLAYED), event->GetStatus(),
                                                    event->GetEventSubType()));
  }
}

void CMidiSystem::MergeTempoTrack(CMidiSystem* other) {
  CMidiMeasure* from = GetTempoMeasure();
  CMidiMeasure* to = other->GetTempoMeasure();
  // Merging a measure into itself would only take its events out and put them back.
  if (from == nullptr || from == to) return;
  // Works on a copy of the list, since each removal changes the measure's own.
  std::vector<CMidiTrackEvent*> events(from->GetEvents().begin(), from->GetEvents().end());
  for (CMidiTrackEvent* event : events) {
    event->RemoveSelfFromMeasure(from, false);
    to->InsertEvent(event);
  }
}

bool CMidiSystem::HasToCopy(int* first, int* last) const {
  bool both = first != nullptr && last != nullptr;
  // Both outputs start at 0, so a true result with 0 and 0 means that only the tempo measure is
  // marked.
  if (both) *first = *last = 0;
  CMidiMeasure* tempo = GetTempoMeasure();
  bool tempoMarked = tempo != nullptr && tempo->HasToCopy();
  if (tempoMarked && !both) return true;
  int count = GetNumMeasures();
  auto marked = [this](int slot) {
    CMidiMeasure* measure = m_Measures[static_cast<size_t>(slot)];
    return measure != nullptr && measure->HasToCopy();
  };
  // Starts at 1 because slot 0 is the tempo measure, checked above. With slots 2 and 5 marked,
  // first becomes 2 and the search from the bottom sets last to 5; with only slot 3 marked, both
  // are 3.
  for (int slot = 1; slot < count; ++slot) {
    if (!marked(slot)) continue;
    if (!both) return true;
    *first = *last = slot;
    for (int down = count - 1; down > slot; --down)
      if (marked(down)) {
        *last = down;
        break;
      }
    return true;
  }
  return tempoMarked;
}
