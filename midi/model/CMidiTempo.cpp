/*
 * Keeps a tempo in microseconds per quarter note and offers it to the user in whole beats per
 * minute. A typed value enters through SetParam, which converts it and hands it to OpChangeTempo.
 * That method, like OpChangeTime, OpInsert and OpRemove, first looks for something in the score to
 * act on and works on the MIDI event itself only when there is nothing. These edits need a
 * CScoreOperator, while Read and SetTempo write the value directly. Insertion into and removal
 * from a measure are redirected to the bar's tempo measure, so a caller may pass another measure
 * of the same bar.
 */
#include "midi/model/CMidiTempo.h"

#include "midi/model/CMidi.h"
#include "midi/model/CMidiFileHelper.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNoteGroup.h"
#include "midi/model/CMidiNumericBoundParam.h"
#include "midi/model/CMidiOperations.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/CScore2Midi.h"
#include "midi/model/atoms/COpMidiTempoChg.h"
#include "operations/CScoreOperator.h"
#include "score-model/elements/CChunk.h"
#include "score-model/elements/CScoreUnits.h"
#include "score-model/elements/CTempoMarkChunk.h"
#include "score-model/elements/ITempoChange.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystem.h"

namespace {

const unsigned long GENERAL_MESSAGE_TEMPO = 137;
const unsigned int IDS_PARAM_BPM = 25020;
const unsigned int IDS_UNDO_TEMPO_VALUES = 44111;

// The bar's tempo measure, where tempo events live; the measure itself
// without a bar.
CMidiMeasure* TempoMeasureOf(CMidiMeasure* measure) {
  // A null measure comes back as null, so a caller that dereferences the result still has to test
  // it.
  if (measure == nullptr || measure->GetSystem() == nullptr || measure->GetSystem()->GetTempoMeasure() == nullptr)
    return measure;
  return measure->GetSystem()->GetTempoMeasure();
}

}  // namespace

// 500000 microseconds per quarter is 120 beats per minute (60000000 / 500000).
CMidiTempo::CMidiTempo(unsigned int id) : CMidiMetaEvent(id, kMetaType), m_nTempo(500000) {}

CMidiTempo::~CMidiTempo() {
  if (CMidiNoteGroup* group = GetAutomaticGroup()) {
    // The link is cleared before the group is told, so the event no longer points at the group
    // while the group drops it.
    SetAutomaticGroup(nullptr);
    group->RemoveAutomaticEvent(this);
  }
}

long CMidiTempo::BPMToMidiTempo(long bpm) { return bpm < 1 ? 0 : 60000000 / bpm; }

// Integer division drops the fraction, so going through BPM can change a tempo: 700000 gives 85,
// and 85 converts back to 705882.
long CMidiTempo::MidiTempoToBPM(long tempo) { return tempo < 1 ? 0 : 60000000 / tempo; }

ITempoChange* CMidiTempo::GetCorrespondingScoreTempo() const {
  return dynamic_cast<ITempoChange*>(GetCorrespondingScoreObject());
}

void CMidiTempo::SetCorrespondingScoreTempo(ITempoChange* tempo) {
  // The cast crosses from the tempo interface to the sync object behind it; a null tempo stays
  // null and so clears the link.
  SetCorrespondingScoreObject(dynamic_cast<CScoreSyncObject*>(tempo));
}

// The copy has the same identifier, times and tempo; the measure, the score twin and the note
// group are not carried over here.
CMidiTrackEvent* CMidiTempo::Clone() const {
  auto* copy = new CMidiTempo(GetID());
  copy->SetTimes(GetTime(MIDI_TIME_PLAYED), GetTime(MIDI_TIME_DISPLAY));
  copy->m_nTempo = m_nTempo;
  return copy;
}

unsigned long CMidiTempo::GetShortMessage(int index) {
  if (index < 0 && GetTrack() != nullptr) {
    CMidiTrackEvent* before = GetTrack()->GetLastEventForTime(GetAbsTime(), 0xFF, kMetaType);
    // Negating the index makes it positive, so the earlier event answers with its own value and
    // the search goes back one step only.
    if (before != nullptr && before != this) return before->GetShortMessage(-index);
  }
  // The code fills the top byte and the mask keeps the tempo out of it: 500000 is 0x07A120, which
  // gives 0x8907A120.
  return (GENERAL_MESSAGE_TEMPO << 24) | (static_cast<unsigned long>(m_nTempo) & 0xFFFFFF);
}

bool CMidiTempo::InsertSelfToMeasure(CMidiMeasure* measure) {
  return CMidiMetaEvent::InsertSelfToMeasure(TempoMeasureOf(measure));
}

bool CMidiTempo::RemoveSelfFromMeasure(CMidiMeasure* measure, bool deleteSelf) {
  measure = TempoMeasureOf(measure);
  // The measure was redirected first because GetMeasure is compared with the tempo measure, not
  // with the one the caller passed. The root must hear of the deletion before the base call, after
  // which this event may be gone.
  if (deleteSelf && measure != nullptr && measure == GetMeasure()) {
    CMidi* midi = GetMidi();
    if (midi != nullptr && midi->GetDefaultTempoEvent() == this) midi->OnDefaultTempoDeleted();
  }
  return CMidiMetaEvent::RemoveSelfFromMeasure(measure, deleteSelf);
}

bool CMidiTempo::Write(CMidiFileHelper* buffer, MidiTimeType) {
  unsigned long tempo = static_cast<unsigned long>(m_nTempo);
  // The bytes go out from high to low, 07 A1 20 for 500000, and the chain stops at the first write
  // that fails.
  return WriteHeader(buffer, 3) && WriteByte(buffer, tempo >> 16) && WriteByte(buffer, tempo >> 8) &&
         WriteByte(buffer, tempo);
}

bool CMidiTempo::Read(int length, CMidiFileHelper* buffer) {
  unsigned char bytes[3];
  // The length is tested before anything is consumed, and a refusal leaves the old tempo in place.
  if (length < 3 || !buffer->ReadBytes(3, bytes)) return false;
  m_nTempo = (static_cast<long>(bytes[0]) << 16) | (static_cast<long>(bytes[1]) << 8) | bytes[2];
  return true;
}

CString CMidiTempo::GetParamName(int index) const {
  if (index != 5) return CMidiMetaEvent::GetParamName(index);
  CString text;
  text.LoadString(IDS_PARAM_BPM);
  return text;
}

CMidiParam* CMidiTempo::GetParam(int index) {
  if (index == 5) return new CMidiNumericBoundParam(GetBPM(), 1, 0xFFFFFF, this, 5, CString());
  return CMidiMetaEvent::GetParam(index);
}

bool CMidiTempo::SetParam(CScoreOperator* op, CMidiParam* param) {
  if (param == nullptr) return false;
  if (param->GetIndex() != 5) return CMidiMetaEvent::SetParam(op, param);
  auto* numeric = dynamic_cast<CMidiNumericParam*>(param);
  if (numeric == nullptr) return false;
  long bpm = numeric->GetValue();
  // Both range checks come before the undo group is opened, so a refused value leaves no empty
  // group. The second one catches a BPM above 60000000, which divides to 0.
  if (bpm < 1) return false;
  long tempo = BPMToMidiTempo(bpm);
  if (tempo < 1) return false;
  op->BeginOperation(IDS_UNDO_TEMPO_VALUES);
  OpChangeTempo(op, tempo);
  op->FinishOperation();
  return true;
}

CString CMidiTempo::GetParamString(int index, MidiTimeType type) const {
  if (index != 5) return CMidiMetaEvent::GetParamString(index, type);
  CString text;
  text.Format("%d", static_cast<int>(GetBPM()));
  return text;
}

void CMidiTempo::OpChangeTempo(CScoreOperator* op, long tempo) {
  if (tempo == m_nTempo) return;
  // The twin takes whole beats per minute, so a tempo of 700000 reaches it as 85. m_nTempo is not
  // written on this path or the next one; the change is made in the score.
  if (ITempoChange* twin = GetCorrespondingScoreTempo()) {
    twin->OpSetBPM(op, MidiTempoToBPM(tempo));
    return;
  }
  CMidi* midi = GetMidi();
  CScore* score = midi == nullptr ? nullptr : midi->GetCorrespondingScore();
  if (score != nullptr && midi->GetDefaultTempoEvent() == this) {
    QVF_DURATION unit;
    int dots;
    int value;
    // Only the unit and the dots are used from this call. They keep the score's beat unit as it is
    // while the BPM is converted to a count of that unit.
    score->GetDefaultTempo(unit, dots, value);
    score->SetDefaultTempo(op, unit, dots,
                           CScore2Midi::GetScoreTempoFromBPM(static_cast<int>(MidiTempoToBPM(tempo)), unit, dots));
    return;
  }
  CMidiAtomOperation::Run(op, new COpMidiTempoChg(this, tempo));
}

void CMidiTempo::OpChangeTime(CScoreOperator* op, long absTime) {
  if (absTime == GetAbsTime()) return;
  ITempoChange* twin = GetCorrespondingScoreTempo();
  // Without a twin or a measure the event is moved as a plain MIDI event.
  if (twin == nullptr || GetMeasure() == nullptr) {
    CMidiMetaEvent::OpChangeTime(op, absTime);
    return;
  }
  CMidiPart* part = GetPart();
  CMidiSystem* bar = part == nullptr ? nullptr : part->GetSystemForTime(absTime, false);
  // A time for which the part yields no bar leaves the tempo where it was.
  if (bar == nullptr) return;
  long position = bar->GetScoreTimePos(absTime - bar->GetStartTime());
  // The clamp has to come before the cast, since a negative position would turn into a huge
  // unsigned one.
  twin->OpSetMidiTimePos(op, bar, static_cast<unsigned long>(std::max(position, 0L)));
}

CMidiTempo* CMidiTempo::OpInsert(CScoreOperator* op, CMidiMeasure* measure, long time, long tempo) {
  if (op == nullptr || measure == nullptr) return nullptr;
  CMidiSystem* bar = measure->GetSystem();
  CSystem* scoreBar = bar == nullptr ? nullptr : bar->GetCorrespondingScoreSystem();
  CMeasure* first = scoreBar == nullptr ? nullptr : scoreBar->GetNoOssiaMeasureRef(0);
  if (first != nullptr) {
    // The time counts from the start of the bar, unlike the absolute time OpChangeTime receives.
    long position = std::max(bar->GetScoreTimePos(time), 0L);
    int logical = first->GetLogPosForTimePosDirect(static_cast<unsigned int>(position));
    CTempoMarkChunk* mark = CTempoMarkChunk::Create(op, first, logical, op->GetNewID());
    if (mark == nullptr) return nullptr;
    // An undotted quarter is the unit BPM counts in, so the number goes into the mark without
    // further conversion.
    mark->ChangeData(op, QVF_QUARTER, 0, static_cast<int>(MidiTempoToBPM(tempo)));
    mark->SetHidden(op, true);
    return mark->GetCorrespondingMidiTempo();
  }
  // One group holds both the insertion and the tempo change, so a single undo takes back the two
  // together.
  op->BeginOperation(kOpInsertEvent);
  auto* event = CMidiOperations::OpInsertInternal<CMidiTempo>(op, measure, time, 0xFF, kMetaType);
  if (event != nullptr) event->OpChangeTempo(op, tempo);
  op->FinishOperation();
  return event;
}

CMidiTrackEvent* CMidiTempo::OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) {
  return OpInsert(op, measure, time, m_nTempo);
}

bool CMidiTempo::OpRemove(CScoreOperator* op) {
  if (op == nullptr) return false;
  // The cast is to CChunk because removal belongs to the score symbol, not to the tempo interface;
  // its result is passed on as it is.
  if (auto* twin = dynamic_cast<CChunk*>(GetCorrespondingScoreObject())) return twin->Remove(op, nullptr);
  op->BeginOperation(kOpRemoveEvent);
  bool removed = CMidiMetaEvent::OpRemove(op);
  op->FinishOperation();
  return removed;
}
