/*
 * Holds the note data of the MIDI model: pitch, velocities and voice, plus the links that join
 * notes into tie chains and added-note chains. The link setters keep both ends of a link in
 * agreement, and the tie setters then run the end event update, which leaves the one end of a
 * chain with its last note. Group membership and added-note links sit in a separate block that is
 * allocated on first need. Reading from a file takes a shorter path that writes the tie links
 * directly. Edits made by the user go through the Op methods, which run atom operations on a score
 * operator so that they can be undone.
 */
#include "midi/model/CMidiNote.h"

#include <algorithm>

#include "score-base/midi-link/CMidiSyncObject.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiDurationEndEvent.h"
#include "midi/model/CMidiDurationParam.h"
#include "midi/model/CMidiFileHelper.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNoteGroup.h"
#include "midi/model/CMidiOperations.h"
#include "midi/model/CMidiPitchParam.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/atoms/COpMidiEventDurationChg.h"
#include "midi/model/atoms/COpMidiEventTimeDurationChg.h"
#include "midi/model/atoms/COpMidiNoteChg.h"
#include "operations/CScoreOperator.h"
#include "score-model/elements/CChunk.h"
#include "score-model/atoms/CScoreAtomOperation.h"
#include "score-model/atoms/COpNoteHeadChgStem.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CNoteBaseChunk.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "midi/model/MidiModelShared.h"

namespace {
const unsigned int IDS_PARAM_VELOCITY = 25010;
const unsigned int IDS_UNDO_CHANGE_PITCH = 137;
const unsigned int IDS_UNDO_CHANGE_VELOCITY = 44143;
const unsigned int IDS_UNDO_CHANGE_DURATION = 44153;
// Hidden setting: velocities are shown as plain numbers (1) or percentages (0).
const unsigned int HIDDEN_VELOCITY_FORMAT = 1283;
}  // namespace

CMidiNote::CMidiNote(unsigned int id, MidiEventType type)
    : CMidiDurationEvent(id),
      m_nPitch(0),
      m_nVelocity(0),
      m_nDisplayVelocity(0),
      m_nOffVelocity(0),
      m_nDisplayOffVelocity(0),
      m_nVoice(-1),
      m_pPrevTied(nullptr),
      m_pNextTied(nullptr) {
  SetStatus(type);
  SetEndType(0x80);
}

// The casts keep the low eight bits and do not clamp, so 300 would be stored as 44. Callers must
// pass values that are already within 0 to 127.
CMidiNote::CMidiNote(unsigned int id, int pitch, int velocity, long time, long duration) : CMidiNote(id, 0x90) {
  m_nPitch = static_cast<std::uint8_t>(pitch);
  m_nVelocity = m_nDisplayVelocity = m_nOffVelocity = m_nDisplayOffVelocity = static_cast<std::uint8_t>(velocity);
  SetTimes(time, time);
  SetDurations(duration, duration);
}

// The delegated constructor leaves the tie links null and the rare parts unmade, so the copy
// starts outside both chains and all groups. Whoever needs the instrument must assign it
// afterwards.
CMidiNote::CMidiNote(unsigned int id, const CMidiNote& other) : CMidiNote(id, other.GetStatus()) {
  SetEndType(other.GetEndType());
  m_nPitch = other.m_nPitch;
  m_nVelocity = other.m_nVelocity;
  m_nDisplayVelocity = other.m_nDisplayVelocity;
  m_nOffVelocity = other.m_nOffVelocity;
  m_nDisplayOffVelocity = other.m_nDisplayOffVelocity;
  SetTimes(other.GetTime(MIDI_TIME_PLAYED), other.GetTime(MIDI_TIME_DISPLAY));
  SetDuration(other.GetDuration(MIDI_TIME_PLAYED));
  m_nVoice = other.m_nVoice;
}

// Groups and added neighbours are reached through the rare parts, so these are deleted only after
// both have been dealt with. The neighbours are not joined to each other: when B goes from the
// chain A, B, C, then A has no next note and C no previous one.
CMidiNote::~CMidiNote() {
  while (HasNoteGroups()) RemoveFromGroup(m_pRareNote->m_Groups.front());
  // The note drops its own pointer before it tells the group, so the group is called with the note
  // already detached.
  if (CMidiNoteGroup* group = GetAutomaticGroup()) {
    SetAutomaticGroup(nullptr);
    group->RemoveAutomaticEvent(this);
  }
  // A neighbour's link is cleared only if it still points here; one that has meanwhile been tied
  // to another note keeps its new link.
  if (m_pPrevTied != nullptr && m_pPrevTied->m_pNextTied == this) m_pPrevTied->m_pNextTied = nullptr;
  if (m_pNextTied != nullptr && m_pNextTied->m_pPrevTied == this) m_pNextTied->m_pPrevTied = nullptr;
  if (CMidiNote* prev = GetPrevAddedNote(); prev != nullptr && prev->GetNextAddedNote() == this)
    prev->LinkNextAdded(nullptr);
  if (CMidiNote* next = GetNextAddedNote(); next != nullptr && next->GetPrevAddedNote() == this)
    next->LinkPrevAdded(nullptr);
  m_pPrevTied = m_pNextTied = nullptr;
  delete m_pRareNote;
  m_pRareNote = nullptr;
  ReleaseInstrument();
}

// Makes the block on first use and reports the change to the note once, at that moment. Code that
// only reads or clears should test the pointer first, otherwise plain notes would pay for an empty
// block.
CMidiNote::CRareNoteParts& CMidiNote::RareNoteParts() {
  if (m_pRareNote == nullptr) {
    m_pRareNote = new CRareNoteParts;
    NoteChanged();
  }
  return *m_pRareNote;
}

void CMidiNote::LinkPrevAdded(CMidiNote* note) {
  if (note != nullptr || m_pRareNote != nullptr) RareNoteParts().m_pPrevAdded = note;
}

void CMidiNote::LinkNextAdded(CMidiNote* note) {
  if (note != nullptr || m_pRareNote != nullptr) RareNoteParts().m_pNextAdded = note;
}

// A note without rare parts answers one shared empty list, so the reference is valid in either
// case. Otherwise it is the live list: a caller whose loop may change the membership has to copy
// it first, as the loops further down do.
const std::list<CMidiNoteGroup*>& CMidiNote::GetGroups() const {
  static const std::list<CMidiNoteGroup*> none;
  return m_pRareNote == nullptr ? none : m_pRareNote->m_Groups;
}

int CMidiNote::ClampPitch(int pitch) { return pitch < 0 ? 0 : (pitch > 127 ? 127 : pitch); }

int CMidiNote::ClampVelocity(int velocity) { return velocity < 0 ? 0 : (velocity > 127 ? 127 : velocity); }

// Adding one from F upwards leaves a gap where E sharp would be, so that each step owns two
// numbers, natural and sharp. Pitch 63 has remainder 3, which gives step 1 with a sharp, D#. Pitch
// 66 has remainder 6, shifted to 7, which gives step 3 with a sharp, F#. Pitch 71 has remainder
// 11, shifted to 12, which gives step 6, B. The pitch must not be negative, since the remainder
// would then be negative too.
void CMidiNote::GetMusicPitch(int pitch, int& octave, int& step, int& sharp) {
  octave = pitch / 12;
  int s = pitch % 12;
  if (s > 4) ++s;
  sharp = s % 2;
  step = s / 2;
}

CString CMidiNote::GetReadableNote(int pitch) {
  int octave = 0, step = 0, sharp = 0;
  GetMusicPitch(pitch, octave, step, sharp);
  CString text;
  text.Format("%c%s-%d", "CDEFGAB"[step % 7], sharp ? "#" : "", octave);
  return text;
}

CString CMidiNote::GetReadableNoteShort(int pitch) {
  int octave = 0, step = 0, sharp = 0;
  GetMusicPitch(pitch, octave, step, sharp);
  CString text;
  text.Format("%c%s", "CDEFGAB"[step % 7], sharp ? "#" : "");
  return text;
}

// The sum is clamped, so pitch 120 with a transposition of 12 gives 127. Write and WriteEnd both
// take the pitch from here, which makes the note-off name the same key as its note-on.
int CMidiNote::GetTransposedPitch() const { return ClampPitch(m_nPitch + TranspositionOf(GetInstrument())); }

template <class F>
void CMidiNote::ForEachTied(F f) {
  // The test against this note ends the walk when the ties form a ring. In a ring each other note
  // is met in both directions, so f must bear being called twice on the same note.
  for (CMidiNote* note = m_pPrevTied; note != nullptr && note != this; note = note->m_pPrevTied) f(note);
  for (CMidiNote* note = m_pNextTied; note != nullptr && note != this; note = note->m_pNextTied) f(note);
}

// The tied notes receive the clamped value, not the argument: 200 puts 127 into the whole chain.
// The three setters below work in the same way on their own fields.
void CMidiNote::SetVelocity(int velocity, bool chain) {
  m_nVelocity = ClampVelocity(velocity);
  if (chain) ForEachTied([&](CMidiNote* n) { n->m_nVelocity = m_nVelocity; });
}

void CMidiNote::SetDisplayVelocity(int velocity, bool chain) {
  m_nDisplayVelocity = ClampVelocity(velocity);
  if (chain) ForEachTied([&](CMidiNote* n) { n->m_nDisplayVelocity = m_nDisplayVelocity; });
}

void CMidiNote::SetOffVelocity(int velocity, bool chain) {
  m_nOffVelocity = ClampVelocity(velocity);
  if (chain) ForEachTied([&](CMidiNote* n) { n->m_nOffVelocity = m_nOffVelocity; });
}

void CMidiNote::SetDisplayOffVelocity(int velocity, bool chain) {
  m_nDisplayOffVelocity = ClampVelocity(velocity);
  if (chain) ForEachTied([&](CMidiNote* n) { n->m_nDisplayOffVelocity = m_nDisplayOffVelocity; });
}

void CMidiNote::SetVelocities(int velocity, int display, bool chain) {
  SetVelocity(velocity, chain);
  SetDisplayVelocity(display, chain);
}

void CMidiNote::SetOffVelocities(int off, int displayOff, bool chain) {
  SetOffVelocity(off, chain);
  SetDisplayOffVelocity(displayOff, chain);
}

// A score twin that is a chunk decides the voice, and the stored field is then ignored. The field
// answers when there is no twin or when the twin is of another class.
int CMidiNote::GetVoice() const {
  CScoreSyncObject* twin = GetCorrespondingScoreObject();
  if (twin == nullptr) return m_nVoice;
  auto* chunk = dynamic_cast<CChunk*>(twin);
  return chunk == nullptr ? m_nVoice : chunk->GetVoice();
}

CNoteBaseChunk* CMidiNote::GetCorrespondingScoreNote() const {
  return dynamic_cast<CNoteBaseChunk*>(GetCorrespondingScoreObject());
}

// Clearing the link leaves the voice field alone, so the note keeps the voice last taken from its
// twin.
void CMidiNote::SetCorrespondingScoreNote(CNoteBaseChunk* note) {
  SetCorrespondingScoreObject(note);
  if (note != nullptr) m_nVoice = note->GetVoice();
}

bool CMidiNote::IsGraceNote() const {
  auto* chunk = dynamic_cast<CDurationChunk*>(GetCorrespondingScoreObject());
  return chunk != nullptr && chunk->IsGraceNote();
}

// Must run before any link is changed, because the former neighbours are still read from the links
// of the note being taken. The old note may be null here.
void CMidiNote::NoteTiesTouched(CMidiNote* old, CMidiNote* note) {
  // This note, the one it leaves and the one it takes, and that one's former
  // neighbour, which it leaves too.
  CMidiMeasure::NoteTouched(this);
  CMidiMeasure::NoteTouched(old);
  if (note != nullptr) {
    CMidiMeasure::NoteTouched(note);
    CMidiMeasure::NoteTouched(note->m_pPrevTied);
    CMidiMeasure::NoteTouched(note->m_pNextTied);
  }
}

// With A tied to B and C tied to D, making D the next note of A clears the previous link of B and
// the next link of C, then points D back to A. B is updated once it is free, because it now begins
// a chain of its own that may need an end event. This note is updated last, when the new links are
// complete, so that an end it holds can pass to the new last note.
void CMidiNote::SetNextTiedNote(CMidiNote* note) {
  if (m_pNextTied == note) return;
  CMidiNote* old = m_pNextTied;
  NoteTiesTouched(old, note);
  m_pNextTied = note;
  if (old != nullptr && old->m_pPrevTied == this) {
    old->m_pPrevTied = nullptr;
    old->UpdateEndEvent();
  }
  if (note != nullptr) {
    if (note->m_pPrevTied != nullptr && note->m_pPrevTied != this) note->m_pPrevTied->m_pNextTied = nullptr;
    note->m_pPrevTied = this;
  }
  UpdateEndEvent();
}

// Mirror of the setter above, with one more update: the note now in front may have been the last
// of its chain and still hold an end event, which has to move to the new last note or be dropped.
void CMidiNote::SetPrevTiedNote(CMidiNote* note) {
  if (m_pPrevTied == note) return;
  CMidiNote* old = m_pPrevTied;
  NoteTiesTouched(old, note);
  m_pPrevTied = note;
  if (old != nullptr && old->m_pNextTied == this) {
    old->m_pNextTied = nullptr;
    old->UpdateEndEvent();
  }
  if (note != nullptr) {
    if (note->m_pNextTied != nullptr && note->m_pNextTied != this) note->m_pNextTied->m_pPrevTied = nullptr;
    note->m_pNextTied = this;
    note->UpdateEndEvent();
  }
  UpdateEndEvent();
}

// Same relinking as for ties, but without end event updates, because the added chain plays no part
// in deciding which note holds the end. The links go through LinkPrevAdded and LinkNextAdded, so
// clearing one does not allocate rare parts.
void CMidiNote::SetNextAddedNote(CMidiNote* note) {
  CMidiNote* next = GetNextAddedNote();
  if (next == note) return;
  if (next != nullptr && next->GetPrevAddedNote() == this) next->LinkPrevAdded(nullptr);
  LinkNextAdded(note);
  if (note != nullptr) {
    CMidiNote* before = note->GetPrevAddedNote();
    if (before != nullptr && before != this) before->LinkNextAdded(nullptr);
    note->LinkPrevAdded(this);
  }
}

void CMidiNote::SetPrevAddedNote(CMidiNote* note) {
  CMidiNote* prev = GetPrevAddedNote();
  if (prev == note) return;
  if (prev != nullptr && prev->GetNextAddedNote() == this) prev->LinkNextAdded(nullptr);
  LinkPrevAdded(note);
  if (note != nullptr) {
    CMidiNote* after = note->GetNextAddedNote();
    if (after != nullptr && after != this) after->LinkPrevAdded(nullptr);
    note->LinkNextAdded(this);
  }
}

// In a ring of ties there is no true first note; the walk stops one step before it would return
// here, at the note that follows this one. GetLastTiedNote stops in the same way on the other
// side.
CMidiNote* CMidiNote::GetFirstTiedNote() {
  CMidiNote* note = this;
  while (note->m_pPrevTied != nullptr && note->m_pPrevTied != this) note = note->m_pPrevTied;
  return note;
}

CMidiNote* CMidiNote::GetLastTiedNote() {
  CMidiNote* note = this;
  while (note->m_pNextTied != nullptr && note->m_pNextTied != this) note = note->m_pNextTied;
  return note;
}

CMidiDurationEndEvent* CMidiNote::GetTiedEnd() { return GetLastTiedNote()->GetEnd(); }

// The sum starts at the first note, so each piece of a chain gives the same answer: 480 tied to
// 240 gives 720 from either one. The break ends the sum after one round if the ties form a ring.
long CMidiNote::GetTotalDuration(MidiTimeType type) {
  long total = 0;
  CMidiNote* first = GetFirstTiedNote();
  for (CMidiNote* note = first; note != nullptr; note = note->m_pNextTied) {
    total += note->GetDuration(type);
    if (note->m_pNextTied == first) break;
  }
  return total;
}

// The second answer speaks for the chain and not for this note, so a middle piece in a measure
// also gets true. For a score-linked chain with a total played length below 1, both answers are
// false, even on its last note.
void CMidiNote::ShouldHaveEnd(bool& lastOfChain, bool& needsEnd) {
  lastOfChain = needsEnd = false;
  if (GetMeasure() == nullptr) return;
  lastOfChain = m_pNextTied == nullptr;
  needsEnd = true;
  if (GetCorrespondingScoreObject() != nullptr && GetTotalDuration(MIDI_TIME_PLAYED) < 1) lastOfChain = needsEnd = false;
}

// Brings the end event in line with the ties and may be called on any piece of the chain. A note
// outside a measure loses its end. A note that holds an end without being the last one hands it on
// or drops it. Otherwise the last note gets an end if one is needed and missing. When A with an
// end is tied to B without one, the update of A moves that end to B.
void CMidiNote::UpdateEndEvent() {
  if (GetMeasure() == nullptr) {
    RemoveEnd();
    return;
  }
  CMidiNote* last = GetLastTiedNote();
  bool lastOfChain = false, needsEnd = false;
  ShouldHaveEnd(lastOfChain, needsEnd);
  CMidiDurationEndEvent* end = GetEnd();
  if (end != nullptr && last != this) {
    if (last->GetEnd() == nullptr && needsEnd && last->GetMeasure() != nullptr) {
      // The chain's end moves to its last note.
      if (end->GetMeasure() != nullptr && end->GetMeasure() != last->GetMeasure())
        end->RemoveSelfFromMeasure(end->GetMeasure(), false);
      // This note lets go of the end before the last note takes it, so that one end event does not
      // have two holders. An end listed in another measure has left that measure's list by now,
      // but the object itself lives on.
      ForgetEnd(end);
      last->SetEnd(end);
    } else {
      // Reached when the last note already has an end, when the chain needs none, or when the last
      // note is in no measure. Keeping this one would leave an end event in the middle of the
      // chain.
      RemoveEnd();
    }
    return;
  }
  if (needsEnd && last->GetEnd() == nullptr && last->GetMeasure() != nullptr) last->SetEnd(last->CreateEnd());
  // Only the last note drops an end that is no longer needed; an update of an earlier piece leaves
  // the last note's end in place.
  if (!needsEnd && last == this) RemoveEnd();
}

// The added links are cleared through the setters, so the former neighbours of this note stop
// pointing at it. Tie links and groups of this note stay as they are. AssignInstrument is used
// because SetInstrument would spread the instrument over the whole chain.
void CMidiNote::CopyFrom(const CMidiNote& other) {
  m_nPitch = other.m_nPitch;
  m_nVelocity = other.m_nVelocity;
  m_nDisplayVelocity = other.m_nDisplayVelocity;
  m_nOffVelocity = other.m_nOffVelocity;
  m_nDisplayOffVelocity = other.m_nDisplayOffVelocity;
  SetTimes(other.GetTime(MIDI_TIME_PLAYED), other.GetTime(MIDI_TIME_DISPLAY));
  SetDuration(other.GetDuration(MIDI_TIME_PLAYED));
  m_nVoice = other.m_nVoice;
  SetNextAddedNote(nullptr);
  SetPrevAddedNote(nullptr);
  AssignInstrument(other.GetInstrument());
}

// The copy has the same identifier as this note and the type 0x90, and it belongs to no chain,
// group or measure.
CMidiTrackEvent* CMidiNote::Clone() const {
  auto* copy = new CMidiNote(GetID(), 0x90);
  copy->CopyFrom(*this);
  return copy;
}

// A note outside an automatic group is its own main event. Otherwise the walk goes back over ties
// where there are any and over added links elsewhere, so a note added by an ornament leads to the
// note the ornament belongs to. The test against this note ends the walk in a ring.
CMidiTrackEvent* CMidiNote::GetMainEvent() {
  if (GetAutomaticGroup() == nullptr) return this;
  CMidiNote* note = this;
  for (;;) {
    CMidiNote* back = note->m_pPrevTied != nullptr ? note->m_pPrevTied : note->GetPrevAddedNote();
    if (back == nullptr || back == this) return note;
    note = back;
  }
}

template <class F>
bool CMidiNote::AnyOfChain(F f) const {
  if (f(this)) return true;
  // At each step the tie link comes before the added link. A note that has both is left through
  // its tie, and its added link is not followed from there.
  for (const CMidiNote* n = m_pPrevTied != nullptr ? m_pPrevTied : GetPrevAddedNote(); n != nullptr && n != this;
       n = n->m_pPrevTied != nullptr ? n->m_pPrevTied : n->GetPrevAddedNote())
    if (f(n)) return true;
  for (const CMidiNote* n = m_pNextTied != nullptr ? m_pNextTied : GetNextAddedNote(); n != nullptr && n != this;
       n = n->m_pNextTied != nullptr ? n->m_pNextTied : n->GetNextAddedNote())
    if (f(n)) return true;
  return false;
}

bool CMidiNote::IsHighlighted() const {
  // The qualified call reads the flag of that one note. A plain call would be virtual and come
  // back into this method, which would walk the chain again without end.
  return AnyOfChain([](const CMidiNote* n) { return n->CMidiObject::IsHighlighted(); });
}

bool CMidiNote::IsSelected() const {
  return AnyOfChain([](const CMidiNote* n) { return n->CMidiObject::IsSelected(); });
}

bool CMidiNote::InsertSelfToMeasure(CMidiMeasure* measure) {
  if (!CMidiDurationEvent::InsertSelfToMeasure(measure)) return false;
  // The list is copied because a group may leave or join the note while it reassociates, which
  // would upset a loop over the live list.
  std::list<CMidiNoteGroup*> groups = GetGroups();
  for (CMidiNoteGroup* group : groups) group->Reassociate();
  return true;
}

bool CMidiNote::EnterMeasureAsRead(CMidiMeasure* measure, long time, CMidi* model) {
  if (measure == nullptr || GetMeasure() != nullptr || GetEnd() != nullptr || m_pPrevTied != nullptr ||
      m_pNextTied != nullptr || HasNoteGroups() || GetCorrespondingScoreObject() != nullptr ||
      GetDuration(MIDI_TIME_PLAYED) < 0)
    return false;
  // Out of a measure the times are only kept: the note has no end to move.
  CMidiTrackEvent::SetTime(time);
  CMidiTrackEvent::SetDisplayTime(time);
  // At the back, where most of a read's notes go, the note is listed and
  // counted directly; elsewhere the measure's order places it.
  if (!measure->ListReadNoteAtBack(this)) CMidiTrackEvent::InsertSelfToMeasure(measure);
  // The last note of its chain, in a measure: it has an end event.
  TakeNewEnd(model);
  return true;
}

CMidiNote* CMidiNote::ContinueInMeasureAsRead(CMidiMeasure* measure, unsigned int id) {
  auto* piece = new CMidiNote(id, *this);
  piece->TakeInstrumentAsRead(GetInstrument());
  // Out of a measure the times are only kept: the piece has no end to move.
  piece->CMidiTrackEvent::SetTime(0);
  piece->CMidiTrackEvent::SetDisplayTime(0);
  measure->EnterPieceAsRead(piece);
  // The ties are written directly, not through SetNextTiedNote, so no end event update runs and
  // neither piece gains an end here. The chain still lacks its end event when this returns, and
  // this note must be the last of its chain beforehand, or its old next link would be lost.
  m_pNextTied = piece;
  piece->m_pPrevTied = this;
  return piece;
}

// The groups are left only when the note is to be deleted, and before the base call, after which
// the note may no longer exist. A note that is merely taken out keeps its groups, and
// InsertSelfToMeasure reassociates them when it goes in again.
bool CMidiNote::RemoveSelfFromMeasure(CMidiMeasure* measure, bool deleteSelf) {
  if (measure == nullptr || measure != GetMeasure()) return false;
  if (deleteSelf)
    while (HasNoteGroups()) RemoveFromGroup(m_pRareNote->m_Groups.front());
  return CMidiDurationEvent::RemoveSelfFromMeasure(measure, deleteSelf);
}

// Note groups.

bool CMidiNote::InsertToGroup(CMidiNoteGroup* group) {
  std::list<CMidiNoteGroup*>& groups = RareNoteParts().m_Groups;
  if (std::find(groups.begin(), groups.end(), group) != groups.end()) return false;
  // The note lists the group before calling it. If the group calls back into this method, the
  // search above finds the entry and the exchange ends there.
  groups.push_back(group);
  group->InsertNote(this);
  return true;
}

bool CMidiNote::RemoveFromGroup(CMidiNoteGroup* group) {
  if (m_pRareNote == nullptr) return false;
  std::list<CMidiNoteGroup*>& groups = m_pRareNote->m_Groups;
  auto it = std::find(groups.begin(), groups.end(), group);
  if (it == groups.end()) return false;
  // The entry goes before the group is told, for the same reason as on joining: a call back finds
  // nothing and returns false.
  groups.erase(it);
  group->RemoveNote(this);
  return true;
}

bool CMidiNote::ApplyGroup(CMidiNoteGroup* group) { return CMidiNoteGroup::ApplyGroup(GetGroups(), group); }

void CMidiNote::MarkAllGroupsForRecalculation() {
  std::list<CMidiNoteGroup*> groups = GetGroups();
  for (CMidiNoteGroup* group : groups) group->MarkAllForRecalculation();
}

void CMidiNote::RecalculateAll() {
  if (GetMeasure() != nullptr) GetMeasure()->RecalculateAll(true);
}

// Clearing bit 0x10 turns a note-on status into the note-off of the same channel: 0x93 becomes
// 0x83.
int CMidiNote::GetStatus(int index) const {
  unsigned int status = static_cast<unsigned int>(CMidiEvent::GetStatus(1));
  if (index <= 0) status &= ~0x10u;
  return static_cast<int>(status);
}

// The status is the lowest byte, then pitch, then velocity: status 0x90, pitch 60 and velocity 100
// give 0x643C90. Index 0 gives a note-off status with the played note-on velocity; a negative
// index takes the off velocity. The pitch goes in as stored, without the transposition that Write
// applies.
unsigned long CMidiNote::GetShortMessage(int index) {
  unsigned long velocity = static_cast<unsigned int>(index < 0 ? m_nOffVelocity : m_nVelocity) & 0x7F;
  return static_cast<unsigned int>(GetStatus(index)) | (static_cast<unsigned long>(m_nPitch & 0x7F) << 8) |
         (velocity << 16);
}

bool CMidiNote::Write(CMidiFileHelper* buffer, MidiTimeType type) {
  return WriteByte(buffer, static_cast<unsigned int>(GetStatus(1))) && WriteByte(buffer, GetTransposedPitch()) &&
         WriteByte(buffer, GetVelocity(type));
}

bool CMidiNote::WriteEnd(CMidiFileHelper* buffer, MidiTimeType type) {
  return WriteByte(buffer, static_cast<unsigned int>(GetStatus(-1))) && WriteByte(buffer, GetTransposedPitch()) &&
         WriteByte(buffer, GetVelocity(type));
}

bool CMidiNote::Read(CMidiFileHelper* buffer) {
  unsigned char bytes[2];
  // If the two data bytes cannot be read, the note's fields are left as they were.
  if (!buffer->ReadBytes(2, bytes)) return false;
  m_nPitch = ClampPitch(bytes[0]);
  SetVelocity(bytes[1], false);
  m_nDisplayVelocity = m_nVelocity;
  if (m_nVelocity == 0) {
    // A note-on without velocity is a note-off of the middle velocity.
    SetStatus(0x80);
    m_nVelocity = m_nDisplayVelocity = 64;
  }
  return true;
}

bool CMidiNote::IsEventVisible(MidiTimeType type) const {
  CMidiMeasure* measure = GetMeasure();
  // A note without length that lies exactly on the closing bar line is hidden in both time types:
  // in a bar of 1920 ticks, one at time 1920 with duration 0. The system is checked first because
  // the bar length comes from it.
  bool hidden = GetDuration(MIDI_TIME_PLAYED) == 0 && measure != nullptr && measure->GetSystem() != nullptr &&
                GetTime(MIDI_TIME_PLAYED) == measure->GetSystem()->GetMeasureDuration();
  if (hidden) return false;
  if (type != MIDI_TIME_DISPLAY) return true;
  // Display time also leaves out notes made by an automatic group and notes whose score twin is a
  // grace note; in played time they stay visible.
  return GetAutomaticGroup() == nullptr && !IsGraceNote();
}

CString CMidiNote::GetParamName(int index) const {
  if (index != 5) return CMidiDurationEvent::GetParamName(index);
  CString text;
  text.LoadString(IDS_PARAM_VELOCITY);
  return text;
}

CMidiParam* CMidiNote::GetParam(int index) {
  // The indexes 3 for duration, 4 for pitch and 5 for velocity are used again in SetParam and
  // GetParamString, so the three methods have to be changed together.
  switch (index) {
    case 3: return new CMidiDurationParam(this, 3, CString());
    case 4: return new CMidiPitchParam(m_nPitch, this, 4, CString());
    case 5:
      return new CMidiNumericBoundParam(m_nDisplayVelocity, 0, 127, this, 5, CString(), 10, HIDDEN_VELOCITY_FORMAT);
    default: return CMidiEvent::GetParam(index);
  }
}

bool CMidiNote::SetParam(CScoreOperator* op, CMidiParam* param) {
  auto* numeric = dynamic_cast<CMidiNumericParam*>(param);
  // A parameter without a numeric value is refused before an operation is opened, so a refusal
  // leaves no open operation behind.
  if (numeric == nullptr) return false;
  int value = static_cast<int>(numeric->GetValue());
  switch (param->GetIndex()) {
    case 3: {
      if (GetMeasure() == nullptr) return true;
      // A note mirrored from the score is rebuilt by the change: it is not
      // touched after it.
      bool scoreTwin = GetCorrespondingScoreObject() != nullptr;
      op->BeginOperation(IDS_UNDO_CHANGE_DURATION);
      OpChangeDuration(op, numeric->GetValue());
      if (!scoreTwin) RepairInstrumentsAfterMove(op);
      op->FinishOperation();
      return true;
    }
    case 4:
      op->BeginOperation(IDS_UNDO_CHANGE_PITCH);
      OpChangePitch(op, value);
      op->FinishOperation();
      return true;
    case 5:
      op->BeginOperation(IDS_UNDO_CHANGE_VELOCITY);
      OpChangeVelocity(op, value);
      op->FinishOperation();
      return true;
    default: return CMidiEvent::SetParam(op, param);
  }
}

CString CMidiNote::GetParamString(int index, MidiTimeType type) const {
  if (index == 3) {
    // Temporary parameters produce the text, so it follows the same formatting as the editable
    // ones. The time type is set before the value is fetched, because the length depends on it.
    CMidiDurationParam duration(const_cast<CMidiNote*>(this), 3, CString());
    duration.SetTimeType(type);
    duration.UpdateFromEvent();
    return duration.GetString();
  }
  if (index == 4) return GetReadableNote();
  if (index == 5) {
    CMidiNumericBoundParam velocity(GetVelocity(type), 0, 127, nullptr, 5, CString(), 10, HIDDEN_VELOCITY_FORMAT);
    return velocity.GetString();
  }
  return CMidiDurationEvent::GetParamString(index, type);
}

void CMidiNote::SetInstrument(CMidiInstrument* instrument) {
  // The chain search serves as a plain loop here: the function returns false each time, so the
  // walk does not stop early. The model's assignment is updated once, after the whole chain has
  // changed.
  AnyOfChain([instrument](const CMidiNote* n) {
    const_cast<CMidiNote*>(n)->AssignInstrument(instrument);
    return false;
  });
  if (CMidi* midi = GetMidi()) midi->UpdateInstrumentAssignment();
}

void CMidiNote::OpChangeNote(CScoreOperator* op, int pitch, int velocity) {
  // Unchanged values run no atom, so setting a note to what it already has adds no undo step.
  if (pitch == m_nPitch && velocity == m_nVelocity) return;
  CMidiAtomOperation::Run(op, new COpMidiNoteChg(this, pitch, velocity));
}

void CMidiNote::OpChangeDuration(CScoreOperator* op, long duration) {
  if (duration == GetTotalDuration(MIDI_TIME_PLAYED) || GetTrack() == nullptr) return;
  // The measure for the new end has to exist before the length changes. In bars of 1920 ticks, a
  // note at 1800 with length 480 ends at 2280, inside the second bar, which may not be there yet.
  GetTrack()->OpCreateMeasureForTime(op, GetAbsTime() + duration, true);
  CMidiAtomOperation::Run(op, new COpMidiEventDurationChg(this, duration));
}

void CMidiNote::OpChangeTimeAndDuration(CScoreOperator* op, long absTime, long duration) {
  if (absTime == GetAbsTime() && duration == GetTotalDuration(MIDI_TIME_PLAYED)) return;
  if (GetTrack() == nullptr) return;
  GetTrack()->OpCreateMeasureForTime(op, GetAbsTime() + duration, true);
  CMidiAtomOperation::Run(op, new COpMidiEventTimeDurationChg(this, absTime, duration));
}

void CMidiNote::OpChangeVoice(CScoreOperator* op, int voice) {
  auto* twin = dynamic_cast<CNoteChunk*>(GetCorrespondingScoreObject());
  CDurationChunk* stem = twin != nullptr ? twin->GetParent() : nullptr;
  CVerticalEventChunk* event = stem != nullptr ? stem->GetVerticalEvent() : nullptr;
  // A non-null event implies a stem and a twin, so the twin can be used in the last test without a
  // check of its own.
  if (op == nullptr || event == nullptr || twin->GetVoice() == voice) return;
  // The reordering may move the note to another MIDI measure: the score
  // measure is taken first.
  CMeasure* measure = stem->GetParentMeasure();
  auto reorder = [op, measure] {
    if (measure != nullptr) measure->ReorderVoices(op, false, false);
  };
  CDurationChunk* target = voice >= 0 && voice <= 3 ? event->GetStem(voice) : nullptr;
  auto* staffStem = dynamic_cast<CStemChunk*>(stem);
  if (target == nullptr) {
    // Moving the whole stem is possible only while no other note shares it; with two or more notes
    // the others must keep their voice, so this head gets a new stem.
    if (staffStem == nullptr || staffStem->GetNumNotes() < 2) {
      // A stem of this note alone goes to the voice as it is.
      stem->ChangeVoice(op, voice);
      stem->SetPermanentVoice(op, voice);
      reorder();
      return;
    }
    // The new stem takes the length of the old one, so the note keeps its duration. If it cannot
    // be created, the method returns before any head has moved.
    target = CStemChunk::Create(op, event, voice, stem->GetDuration());
    if (target == nullptr) return;
  }
  CScoreAtomOperation::ExecuteThrough(op, new COpNoteHeadChgStem(twin, target));
  // Counted after the head has moved. The old stem is empty here when this was its only note and
  // the target voice already had a stem; it would otherwise remain without heads.
  if (staffStem != nullptr && staffStem->GetNumNotes() == 0) staffStem->Remove(op, nullptr);
  reorder();
}

void CMidiNote::OpChangeTime(CScoreOperator* op, long absTime) {
  if (absTime == GetAbsTime() || GetTrack() == nullptr) return;
  // The track is fetched before the change, because a note mirrored from the score is rebuilt by
  // it and cannot be asked afterwards. The track's end is updated last, when the note has its new
  // place.
  CMidiTrack* track = GetTrack();
  OpChangeTimeAndDuration(op, absTime, GetTotalDuration(MIDI_TIME_PLAYED));
  track->OpUpdateEOT(op, false);
}

// Shortening the chain and removing the note happen inside one operation, so a single undo
// restores both.
bool CMidiNote::OpRemove(CScoreOperator* op) {
  if (op == nullptr) return false;
  op->BeginOperation(IDS_OP_REMOVE_EVENT);
  // The pieces that continue the note over bar lines go with it (and come
  // back with the undo of the length).
  if (op->GetUndoManager() != nullptr && m_pNextTied != nullptr) OpChangeDuration(op, 0);
  bool removed = CMidiEvent::OpRemove(op);
  op->FinishOperation();
  return removed;
}

CMidiNote* CMidiNote::OpInsert(CScoreOperator* op, CMidiMeasure* measure, CMidiInstrument* instrument, long time,
                               long duration, int pitch, int velocity) {
  if (op == nullptr) return nullptr;
  op->BeginOperation(IDS_OP_INSERT_EVENT);
  // The note must be in a measure before it gets its length, because OpChangeDuration does nothing
  // for a note without a track. The outer operation joins insertion, length and pitch into one
  // undo step.
  auto* note = CMidiOperations::OpInsertInternal<CMidiNote>(op, measure, time, 0x90, 0, instrument);
  if (note != nullptr) {
    note->OpChangeDuration(op, duration);
    note->OpChangeNote(op, pitch, velocity);
  }
  op->FinishOperation();
  return note;
}

CMidiNote* CMidiNote::OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time, long duration) {
  CMidiNote* copy = OpInsert(op, measure, GetInstrument(), time, duration, m_nPitch, m_nVelocity);
  if (copy != nullptr) copy->SetVoice(m_nVoice);
  return copy;
}

CMidiTrackEvent* CMidiNote::OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) {
  // Passes the played length of this piece alone, not the chain's total: a piece of 480 tied to
  // one of 240 is copied with 480.
  return OpInsertCopy(op, measure, time, GetDuration(MIDI_TIME_PLAYED));
}
