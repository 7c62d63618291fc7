#include "midi/model/CMidiEvent.h"

#include <algorithm>

#include "score-base/midi-link/CMidiInstrument.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiFileHelper.h"
#include "midi/model/CMidiChannelParam.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/CScore2Midi.h"
#include "midi/model/atoms/CMidiAtomOperation.h"
#include "midi/model/atoms/COpMidiEventChanChg.h"
#include "midi/model/atoms/COpMidiEventInstrChg.h"
#include "operations/CScoreOperator.h"
#include "score-model/elements/CChunk.h"
#include "score-model/elements/CDurationChunk.h"

CMidiEvent::CMidiEvent(unsigned int id) : CMidiTrackEvent(id), m_pInstrument(nullptr) {}

void CMidiEvent::RefreshFromScore() {
  if (GetCorrespondingScoreObject() != nullptr && GetMeasure() != nullptr) CScore2Midi::ConvertScoreChunk(this);
}

CMidiEvent::~CMidiEvent() { ReleaseInstrument(); }

int CMidiEvent::ChannelOf(const CMidiInstrument* instrument) {
  return instrument == nullptr ? 0 : instrument->GetChannel() & 0x0F;
}

int CMidiEvent::TranspositionOf(const CMidiInstrument* instrument) {
  return instrument == nullptr ? 0 : instrument->GetTransposition();
}

bool CMidiEvent::IsMuted(const CMidiInstrument* instrument) { return instrument != nullptr && instrument->GetMute(); }

namespace {

// One use more (step 1) or less (step -1) of the instrument: its use count
// (and, for notes, its note-use count) and the track's tables. The
// assignment-changed flag goes up whenever a count passes through 0.
void CountUse(CMidiInstrument* instrument, CMidiTrack* track, bool note, int step) {
  if (instrument == nullptr) return;
  if (step > 0 && instrument->GetUseCount() == 0) instrument->SetAssignmentChanged(true);
  instrument->SetUseCount(instrument->GetUseCount() + step);
  if (step < 0 && instrument->GetUseCount() == 0) instrument->SetAssignmentChanged(true);
  if (note) {
    if (step > 0 && instrument->GetNoteUseCount() == 0) instrument->SetAssignmentChanged(true);
    instrument->SetNoteUseCount(instrument->GetNoteUseCount() + step);
    if (step < 0 && instrument->GetNoteUseCount() == 0) instrument->SetAssignmentChanged(true);
  }
  if (track == nullptr) return;
  if (note)
    step > 0 ? track->IncNoteUsage(instrument) : track->DecNoteUsage(instrument);
  else
    step > 0 ? track->IncUsage(instrument) : track->DecUsage(instrument);
}

}  // namespace

namespace {

// The model is linked into the executable itself, never loaded as a shared
// library, so its thread storage takes the executable's own model: an
// access is an offset from the thread pointer, not the call the compiler
// makes for -fPIC code, with the caller's values put aside around it.
[[gnu::tls_model("initial-exec")]] thread_local CMidiEvent::CUseRelease* t_pUseRelease = nullptr;

}  // namespace

CMidiEvent::CUseRelease::CUseRelease() : m_pOuter(t_pUseRelease) { t_pUseRelease = this; }

CMidiEvent::CUseRelease::~CUseRelease() {
  t_pUseRelease = m_pOuter;
  // As the uses given back one at a time would leave them: the flag goes up
  // when a count comes down to 0.
  for (const Taken& taken : m_Taken) {
    CMidiInstrument* instrument = taken.m_pInstrument;
    const int uses = instrument->GetUseCount();
    instrument->SetUseCount(uses - taken.m_nUses);
    if (uses > 0 && uses - taken.m_nUses <= 0) instrument->SetAssignmentChanged(true);
    if (taken.m_nNoteUses == 0) continue;
    const int notes = instrument->GetNoteUseCount();
    instrument->SetNoteUseCount(notes - taken.m_nNoteUses);
    if (notes > 0 && notes - taken.m_nNoteUses <= 0) instrument->SetAssignmentChanged(true);
  }
}

CMidiEvent::CUseRelease* CMidiEvent::CUseRelease::Current() { return t_pUseRelease; }

void CMidiEvent::CUseRelease::TakeAtLeast(const std::map<CMidiInstrument*, int>& uses,
                                          const std::map<CMidiInstrument*, int>& noteUses) {
  for (const auto& [instrument, count] : uses) {
    Taken* taken = Entry(instrument);
    taken->m_nUses = std::max(taken->m_nUses, count);
  }
  for (const auto& [instrument, count] : noteUses) {
    Taken* taken = Entry(instrument);
    taken->m_nNoteUses = std::max(taken->m_nNoteUses, count);
  }
}

[[gnu::noinline]] CMidiEvent::CUseRelease::Taken* CMidiEvent::CUseRelease::Entry(CMidiInstrument* instrument) {
  for (Taken& taken : m_Taken)
    if (taken.m_pInstrument == instrument) return m_pLast = &taken;
  m_Taken.push_back({instrument, 0, 0});
  return m_pLast = &m_Taken.back();
}

void CMidiEvent::ReleaseInstrument() {
  if (m_pInstrument == nullptr) return;
  if (t_pUseRelease != nullptr && GetMeasure() == nullptr) {
    t_pUseRelease->Take(m_pInstrument, CMidiTrackEvent::GetStatus() == 0x90);
    m_pInstrument = nullptr;
    return;
  }
  AssignInstrument(nullptr);
}

void CMidiEvent::AssignInstrument(CMidiInstrument* instrument) {
  if (instrument == m_pInstrument) return;
  if (m_pInstrument == nullptr && GetMeasure() == nullptr) {
    // An event in no measure taking its first instrument, as a read makes
    // them: there is no use to give back and no track to count it in.
    m_pInstrument = instrument;
    CountUse(instrument, nullptr, CMidiTrackEvent::GetStatus() == 0x90, 1);
    return;
  }
  // The general case stays out of line, so that the case above needs no
  // frame of its own.
  [this, instrument]() __attribute__((noinline)) {
    NoteChanged();
    CMidiTrack* track = GetMeasure() == nullptr ? nullptr : GetTrack();
    bool note = CMidiTrackEvent::GetStatus() == 0x90;
    CountUse(m_pInstrument, track, note, -1);
    m_pInstrument = instrument;
    CountUse(instrument, track, note, 1);
  }();
}

void CMidiEvent::SetInstrument(CMidiInstrument* instrument) {
  if (instrument == m_pInstrument) return;
  AssignInstrument(instrument);
  if (CMidi* midi = GetMidi()) midi->UpdateInstrumentAssignment();
}

// The read calls it on events it has just made, which never take the
// general way; that stays for any other caller.
void CMidiEvent::TakeInstrumentAsRead(CMidiInstrument* instrument) {
  if (m_pInstrument != nullptr || GetMeasure() != nullptr) {
    SetInstrument(instrument);
    return;
  }
  m_pInstrument = instrument;
  CountUse(instrument, nullptr, CMidiTrackEvent::GetStatus() == 0x90, 1);
}

int CMidiEvent::GetVoiceOrChannel() const {
  if (auto* chunk = dynamic_cast<CChunk*>(GetCorrespondingScoreObject()))
    if (chunk->GetVoice() >= 0 && chunk->GetVoice() < 4) return chunk->GetVoice();
  return m_pInstrument == nullptr ? -1 : m_pInstrument->GetChannel();
}

void CMidiEvent::OpChangeVoice(CScoreOperator* op, int voice) {
  CScoreSyncObject* twin = GetCorrespondingScoreObject();
  if (auto* duration = dynamic_cast<CDurationChunk*>(twin))
    duration->SetPermanentVoice(op, voice);
  else if (auto* chunk = dynamic_cast<CChunk*>(twin))
    chunk->ChangeVoice(op, voice);
}

void CMidiEvent::OpChangeChannel(CScoreOperator* op, int channel) {
  CMidiAtomOperation::Run(op, new COpMidiEventChanChg(this, static_cast<unsigned char>(channel)));
}

void CMidiEvent::OpChangeInstrument(CScoreOperator* op, CMidiInstrument* instrument) {
  if (instrument == m_pInstrument) return;
  if (op == nullptr || op->GetUndoManager() == nullptr || GetMidi() == nullptr) {
    COpMidiEventInstrChg::DoIt(this, instrument);
    return;
  }
  CMidiAtomOperation::Run(op, new COpMidiEventInstrChg(this, instrument));
}

int CMidiEvent::GetStatus(int) const {
  unsigned int status = static_cast<unsigned int>(CMidiTrackEvent::GetStatus()) & 0xF0;
  if (m_pInstrument == nullptr) return static_cast<int>(status);
  status |= static_cast<unsigned int>(ChannelOf(m_pInstrument));
  status |= static_cast<unsigned int>(m_pInstrument->GetDevice()) << 24;
  return static_cast<int>(status);
}

bool CMidiEvent::Write(CMidiFileHelper* buffer, MidiTimeType) {
  for (int i = 1; i <= GetNumMessages(); ++i) {
    if (i > 1 && !(buffer->SpaceAfterPointer(1) && buffer->WriteVariableLength(0))) return false;
    unsigned long message = GetShortMessage(i);
    if (!WriteByte(buffer, message) || !WriteByte(buffer, message >> 8) || !WriteByte(buffer, message >> 16))
      return false;
  }
  return true;
}

namespace {
const unsigned int IDS_UNDO_CHANGE_VOICE = 44095;
const unsigned int IDS_UNDO_CHANGE_CHANNEL = 44140;
}  // namespace

CMidiParam* CMidiEvent::GetParam(int index) {
  if (index == 1) return new CMidiChannelParam(GetVoiceOrChannel(), this, 1, CString());
  return CMidiTrackEvent::GetParam(index);
}

bool CMidiEvent::SetParam(CScoreOperator* op, CMidiParam* param) {
  auto* numeric = dynamic_cast<CMidiNumericParam*>(param);
  if (numeric == nullptr) return false;
  if (param->GetIndex() == 1) return ApplyVoiceOrChannel(op, numeric->GetValue(), GetCorrespondingScoreObject() != nullptr);
  return CMidiTrackEvent::SetParam(op, param);
}

bool CMidiEvent::ApplyVoiceOrChannel(CScoreOperator* op, long value, bool scoreTwin) {
  if (scoreTwin) {
    // The score's change may rebuild this event from its twin: the measure
    // reorders the voices.
    CMidiMeasure* measure = GetMeasure();
    op->BeginOperation(IDS_UNDO_CHANGE_VOICE);
    OpChangeVoice(op, static_cast<int>(value % 4));
    op->FinishOperation();
    if (measure != nullptr) measure->ReorderScoreVoices(op);
    return true;
  }
  op->BeginOperation(IDS_UNDO_CHANGE_CHANNEL);
  OpChangeChannel(op, static_cast<int>(value % 16));
  op->FinishOperation();
  return true;
}

CString CMidiEvent::GetParamString(int index, MidiTimeType type) const {
  if (index == 1) {
    CString text;
    text.Format("%d", GetVoiceOrChannel() + 1);
    return text;
  }
  return CMidiTrackEvent::GetParamString(index, type);
}

void CMidiEvent::RepairInstrumentsAfterMove(CScoreOperator* op) {
  CMidiPart* part = GetPart();
  if (GetTrack() == nullptr || part == nullptr || m_pInstrument == nullptr) return;
  CMidiInstrument* latest = part->GetLastInstrumentForEvent(this, m_pInstrument->GetChannel(), m_pInstrument->GetDevice());
  if (latest != nullptr && latest != m_pInstrument) OpChangeInstrument(op, latest);
}

bool CMidiEvent::OpRemove(CScoreOperator* op) {
  OpChangeInstrument(op, nullptr);
  return CMidiTrackEvent::OpRemove(op);
}
