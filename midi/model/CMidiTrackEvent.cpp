/*
 * Gives every MIDI event its place in a measure, its times, its rarely needed extras and its
 * undoable edits. Times are stored relative to the bar, and absolute ones are computed on request
 * from the start of the measure's bar. Track, part and root are not stored either, but reached by
 * walking up from the measure, so an event in no measure has none of them. The automatic group and
 * the view rectangles share one separately allocated block, which exists only while it holds
 * something. Time changes and removals run as atom operations and then let the track re-place its
 * end of track.
 */
#include "midi/model/CMidiTrackEvent.h"

#include <algorithm>
#include <cstdint>

#include "midi/model/CMidiFileHelper.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiTimeParam.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/IMidiEventRect.h"
#include "midi/model/atoms/COpMidiEventDel.h"
#include "midi/model/atoms/COpMidiEventTimeChg.h"
#include "midi/model/atoms/CMidiAtomOperation.h"
#include "operations/CScoreOperator.h"
#include "midi/model/MidiModelShared.h"

namespace {

// Event-list column titles.
const unsigned int IDS_PARAM_NAME = 20708;
const unsigned int IDS_PARAM_TIME = 20709;
const unsigned int IDS_PARAM_DURATION = 20710;
const unsigned int IDS_PARAM_CHANNEL = 20711;
const unsigned int IDS_PARAM_VALUE1 = 20712;
const unsigned int IDS_PARAM_PITCH = 20718;
const unsigned int IDS_PARAM_VOICE = 25005;
const unsigned int IDS_UNDO_CHANGE_TIME = 44152;

}  // namespace

CMidiTrackEvent::CMidiTrackEvent(unsigned int id)
    : CMidiObject(id),
      m_nStatus(0),
      m_nTime(0),
      m_nDisplayTime(0),
      m_pMeasure(nullptr) {}

CMidiTrackEvent::~CMidiTrackEvent() {
  ClearViewRects();
  // The block outlives ClearViewRects when it still holds a group; otherwise the pointer is
  // already null and the delete does nothing.
  delete m_pRare;
}

CMidiTrackEvent::CRareParts* CMidiTrackEvent::RareParts() {
  if (m_pRare == nullptr) {
    m_pRare = new CRareParts;
    // Only the making of the block is reported; a later change inside an existing block is not.
    NoteChanged();
  }
  return m_pRare;
}

void CMidiTrackEvent::NoteChanged() {
  // Asks the measure that lists the event, not m_pMeasure: a copy made by assignment names a
  // measure without being in its list, and so reports to none.
  if (m_pListedIn != nullptr) m_pListedIn->NoteEventChanged();
}

void CMidiTrackEvent::DropEmptyRareParts() {
  if (m_pRare != nullptr && m_pRare->m_pAutomaticGroup == nullptr && m_pRare->m_ViewRects.empty()) {
    delete m_pRare;
    m_pRare = nullptr;
  }
}

void CMidiTrackEvent::SetAutomaticGroup(CMidiNoteGroup* group) {
  // Clearing a group that was never set must not allocate a block just to hold null.
  if (group == nullptr && m_pRare == nullptr) return;
  RareParts()->m_pAutomaticGroup = group;
  if (group == nullptr) DropEmptyRareParts();
}

void CMidiTrackEvent::SetViewRect(void* view, IMidiEventRect* rect) { RareParts()->m_ViewRects[view] = rect; }

IMidiEventRect* CMidiTrackEvent::GetViewRect(void* view) const {
  if (m_pRare == nullptr) return nullptr;
  auto it = m_pRare->m_ViewRects.find(view);
  return it == m_pRare->m_ViewRects.end() ? nullptr : it->second;
}

// The entry is found by the view alone; the rectangle passed in is not compared with the stored
// one.
void CMidiTrackEvent::RemoveViewRect(void* view, IMidiEventRect*) {
  if (m_pRare == nullptr) return;
  m_pRare->m_ViewRects.erase(view);
  DropEmptyRareParts();
}

void CMidiTrackEvent::ClearViewRects() {
  if (m_pRare == nullptr || m_pRare->m_ViewRects.empty()) return;
  // Taken out first: a rectangle told that its event is gone may call back.
  std::map<void*, IMidiEventRect*> rects;
  rects.swap(m_pRare->m_ViewRects);
  // The map is empty after the swap, so the block goes here unless a group remains. A
  // RemoveViewRect called back from the loop then finds nothing to erase and cannot disturb the
  // iteration over the local map.
  DropEmptyRareParts();
  for (auto& [view, rect] : rects)
    if (rect != nullptr) rect->ClearEvent();
}

CMidiTrackEvent& CMidiTrackEvent::operator=(const CMidiTrackEvent& other) {
  if (this == &other) return *this;
  CMidiObject::operator=(other);
  m_nStatus = other.m_nStatus;
  m_nTime = other.m_nTime;
  m_nDisplayTime = other.m_nDisplayTime;
  // The setter gives the copy a block of its own; copying the pointer would make both events
  // delete the same block.
  SetAutomaticGroup(other.GetAutomaticGroup());
  m_pMeasure = other.m_pMeasure;
  return *this;
}

// Nothing here takes the event out of another measure it still names; m_pMeasure is simply
// overwritten, so the caller removes it from there first.
bool CMidiTrackEvent::InsertSelfToMeasure(CMidiMeasure* measure) {
  if (measure == nullptr || m_pMeasure == measure) return false;
  m_pMeasure = measure;
  measure->ListEvent(this);
  return true;
}

bool CMidiTrackEvent::RemoveSelfFromMeasure(CMidiMeasure* measure, bool deleteSelf) {
  if (measure == nullptr || m_pMeasure != measure) return false;
  m_pMeasure = nullptr;
  measure->UnlistEvent(this);
  // After this the event no longer exists: the return reads no member, and a caller that passed
  // deleteSelf must not use the event again.
  if (deleteSelf) delete this;
  return true;
}

// The measure is passed by value, so clearing m_pMeasure inside does not affect the call. An event
// in no measure answers false and is not deleted.
bool CMidiTrackEvent::RemoveSelf() { return RemoveSelfFromMeasure(m_pMeasure, true); }

int CMidiTrackEvent::GetStatus(int) const { return m_nStatus; }

bool CMidiTrackEvent::IsEventVisible(MidiTimeType type) const {
  return type != MIDI_TIME_DISPLAY || GetAutomaticGroup() == nullptr;
}

long CMidiTrackEvent::GetAbsTime() const {
  if (m_pMeasure == nullptr || m_pMeasure->GetSystem() == nullptr) return m_nTime;
  // In a bar starting at tick 1920, an event with time 480 lies at 2400.
  return m_pMeasure->GetSystem()->GetStartTime() + m_nTime;
}

long CMidiTrackEvent::GetAbsDisplayTime() const {
  if (m_pMeasure == nullptr || m_pMeasure->GetSystem() == nullptr) return 0;
  return m_pMeasure->GetSystem()->GetStartTime() + m_nDisplayTime;
}

long CMidiTrackEvent::GetAbsTime(MidiTimeType type) const {
  return type == MIDI_TIME_DISPLAY ? GetAbsDisplayTime() : GetAbsTime();
}

CMidiTrack* CMidiTrackEvent::GetTrack() const { return m_pMeasure == nullptr ? nullptr : m_pMeasure->GetTrack(); }

CMidiPart* CMidiTrackEvent::GetPart() const {
  CMidiTrack* track = GetTrack();
  return track == nullptr ? nullptr : track->GetPart();
}

CMidi* CMidiTrackEvent::GetMidi() const {
  CMidiPart* part = GetPart();
  return part == nullptr ? nullptr : part->GetMidi();
}

void CMidiTrackEvent::ReorderScoreVoices(CScoreOperator* op) {
  if (m_pMeasure != nullptr) m_pMeasure->ReorderScoreVoices(op);
}

void CMidiTrackEvent::RearrangeScorePages() {
  if (CMidiPart* part = GetPart()) part->RearrangeScorePages();
}

// The match is exact, so the channel has to be stripped first: 0x90 has a name, 0x93 gives an
// empty text.
CString CMidiTrackEvent::GetEventName(int status) {
  switch (status) {
    case 0x80: return LoadText(20485);
    case 0x90: return LoadText(20484);
    case 0xA0: return LoadText(20486);
    case 0xB0: return LoadText(20487);
    case 0xC0: return LoadText(20488);
    case 0xD0: return LoadText(20489);
    case 0xE0: return LoadText(20490);
    case 0xF0:
    case 0xF7: return LoadText(20491);
    case 0xFF: return LoadText(20492);
    default: return CString();
  }
}

CString CMidiTrackEvent::GetParamName(int index) const {
  switch (index) {
    case 0: return LoadText(IDS_PARAM_NAME);
    case 1: {
      bool scoreMeasure = m_pMeasure != nullptr && m_pMeasure->GetCorrespondingScoreMeasure() != nullptr;
      return LoadText(scoreMeasure ? IDS_PARAM_VOICE : IDS_PARAM_CHANNEL);
    }
    case 2: return LoadText(IDS_PARAM_TIME);
    case 3: return LoadText(IDS_PARAM_DURATION);
    case 4: return LoadText(IDS_PARAM_PITCH);
    case 5:
    case 6:
    case 7:
    case 8:
    // Five consecutive string ids: column 5 takes 20712 and column 9 takes 20716, so these ids
    // must stay together.
    case 9: return LoadText(IDS_PARAM_VALUE1 + static_cast<unsigned int>(index - 5));
    default: return CString();
  }
}

CString CMidiTrackEvent::GetParamString(int index, MidiTimeType type) const {
  if (index == 0) return GetEventName(m_nStatus);
  if (index == 2) {
    // The time column shows the event's position in the part's time format.
    CMidiPart* part = GetPart();
    // A part is only reached through the measure, so m_pMeasure is not null once part is known to
    // be set.
    if (part == nullptr || m_pMeasure->GetSystem() == nullptr) return CString();
    return part->GetStringForTime(GetAbsTime(type));
  }
  return CString();
}

CMidiParam* CMidiTrackEvent::GetParam(int index) {
  if (index != 2 || m_pMeasure == nullptr) return nullptr;
  return new CMidiTimeParam(this, 2, CString());
}

bool CMidiTrackEvent::SetParam(CScoreOperator* op, CMidiParam* param) {
  if (param == nullptr || param->GetIndex() != 2) return false;
  auto* time = dynamic_cast<CMidiTimeParam*>(param);
  if (time == nullptr || m_pMeasure == nullptr) return false;
  // In a measure mirrored from the score the score moves and the mirror is
  // rebuilt, so the event is not touched after the move.
  bool scoreLinked = m_pMeasure->GetCorrespondingScoreMeasure() != nullptr;
  // All refusals come before this point, so none leaves an operation open. The move and the
  // instrument repair share the operation and are undone together.
  op->BeginOperation(IDS_UNDO_CHANGE_TIME);
  OpChangeTime(op, time->GetValue());
  if (!scoreLinked) RepairInstrumentsAfterMove(op);
  op->FinishOperation();
  return true;
}

bool CMidiTrackEvent::OpRemove(CScoreOperator* op) {
  if (m_pMeasure == nullptr || GetMidi() == nullptr) return false;
  // Read before the removal, because an event taken out of its measure no longer leads to its
  // track.
  CMidiTrack* track = GetTrack();
  bool removed = CMidiAtomOperation::Run(op, new COpMidiEventDel(this));
  if (track != nullptr) track->OpUpdateEOT(op, false);
  return removed;
}

void CMidiTrackEvent::OpChangeTime(CScoreOperator* op, long absTime) {
  if (absTime == GetAbsTime() || m_pMeasure == nullptr) return;
  // Kept in a local because the event may be gone after the move when its measure mirrors the
  // score.
  CMidiTrack* track = GetTrack();
  CMidiAtomOperation::Run(op, new COpMidiEventTimeChg(this, absTime, false));
  if (track != nullptr) track->OpUpdateEOT(op, false);
}

bool CMidiTrackEvent::WriteByte(CMidiFileHelper* buffer, unsigned long byte) {
  // Without room nothing is written and the answer is false. Only the low 8 bits are kept: 0x1FF
  // is written as 0xFF.
  return buffer->SpaceAfterPointer(1) && buffer->WriteByte(static_cast<unsigned char>(byte & 0xFF));
}

bool CMidiTrackEvent::WriteVariableLength(CMidiFileHelper* buffer, long value) {
  return buffer->WriteVariableLength(value);
}
