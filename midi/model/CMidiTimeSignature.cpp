/*
 * Presents a bar's meter as a MIDI event, so that it can be played, filed and edited like other
 * events. Readers such as Write, GetShortMessage and GetParamString fetch the meter through
 * GetSignature each time, which makes the bar the single place where it is stored. SetParam and
 * OpInsert pass edits to OpChangeSignature, which records an atom on the bar rather than on the
 * event. The event therefore has to sit in a measure with a bar before a meter can be read into it
 * or changed. Bars that belong to a score are handled through the score instead.
 */
#include "midi/model/CMidiTimeSignature.h"

#include "midi/model/CMidiFileHelper.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiMetrumDenominator.h"
#include "midi/model/CMidiMetrumNumerator.h"
#include "midi/model/CMidiOperations.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/atoms/COpMidiTimeSignatureChg.h"
#include "operations/CScoreOperator.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/structure/CSystem.h"

namespace {

const unsigned long GENERAL_MESSAGE_METER = 147;
const unsigned int IDS_PARAM_NUMERATOR = 25022;  // to 25025 thirty-seconds
const unsigned int IDS_UNDO_CHANGE_METER = 44068;

// Falls back to the given measure, null included, when there is no bar or the bar has no tempo
// measure.
CMidiMeasure* SignatureMeasureOf(CMidiMeasure* measure) {
  if (measure == nullptr || measure->GetSystem() == nullptr || measure->GetSystem()->GetTempoMeasure() == nullptr)
    return measure;
  return measure->GetSystem()->GetTempoMeasure();
}

}  // namespace

CMidiTimeSignature::CMidiTimeSignature(unsigned int id) : CMidiMetaEvent(id, kMetaType) {}

CMidiTimeSignature::~CMidiTimeSignature() = default;

// The result is a copy, so changing it does not touch the bar; an undoable edit has to go through
// OpChangeSignature.
CMidiTimeSignatureData CMidiTimeSignature::GetSignature() const {
  CMidiMeasure* measure = GetMeasure();
  if (measure == nullptr || measure->GetSystem() == nullptr) return CMidiTimeSignatureData();
  return measure->GetSystem()->GetSignature();
}

int CMidiTimeSignature::Log2(int value) {
  int count = 0;
  // Halving rounds down: 8 gives 3 and 6 gives 2. Values of 1 or less, zero and negatives
  // included, skip the loop and give 0.
  while (value > 1) {
    value /= 2;
    ++count;
  }
  return count;
}

CMidiTrackEvent* CMidiTimeSignature::Clone() const {
  // No meter is copied, because the event holds none. Until the clone is put into a measure with a
  // bar, GetSignature answers with the default data.
  auto* copy = new CMidiTimeSignature(GetID());
  copy->SetTimes(GetTime(MIDI_TIME_PLAYED), GetTime(MIDI_TIME_DISPLAY));
  return copy;
}

bool CMidiTimeSignature::SetTime(long) { return CMidiMetaEvent::SetTime(0); }

bool CMidiTimeSignature::SetDisplayTime(long) { return CMidiMetaEvent::SetDisplayTime(0); }

bool CMidiTimeSignature::InsertSelfToMeasure(CMidiMeasure* measure) {
  return CMidiMetaEvent::InsertSelfToMeasure(SignatureMeasureOf(measure));
}

bool CMidiTimeSignature::RemoveSelfFromMeasure(CMidiMeasure* measure, bool deleteSelf) {
  return CMidiMetaEvent::RemoveSelfFromMeasure(SignatureMeasureOf(measure), deleteSelf);
}

unsigned long CMidiTimeSignature::GetShortMessage(int index) {
  if (index < 0 && GetTrack() != nullptr) {
    CMidiTrackEvent* before = GetTrack()->GetLastEventForTime(GetAbsTime(), 0xFF, kMetaType);
    // The index turns positive here, so the earlier signature reports its own meter instead of
    // searching further back.
    if (before != nullptr && before != this) return before->GetShortMessage(-index);
  }
  CMidiTimeSignatureData data = GetSignature();
  // For 6/8 the value is 0x060300, and with code 147 on top the message is 0x93060300. The lowest
  // byte stays 0.
  unsigned long value = (static_cast<unsigned long>(data.m_nNumerator) << 16) +
                        (static_cast<unsigned long>(Log2(data.m_nDenominator)) << 8);
  return (GENERAL_MESSAGE_METER << 24) | (value & 0xFFFFFF);
}

bool CMidiTimeSignature::Write(CMidiFileHelper* buffer, MidiTimeType) {
  CMidiTimeSignatureData data = GetSignature();
  // The file holds the denominator as a power of two, so 6/8 starts with the bytes 06 03, followed
  // by the clocks and the thirty-seconds.
  return WriteHeader(buffer, 4) && WriteByte(buffer, static_cast<unsigned long>(data.m_nNumerator)) &&
         WriteByte(buffer, static_cast<unsigned long>(Log2(data.m_nDenominator))) &&
         WriteByte(buffer, static_cast<unsigned long>(data.m_nClocks)) &&
         WriteByte(buffer, static_cast<unsigned long>(data.m_nThirtySeconds));
}

bool CMidiTimeSignature::Read(int length, CMidiFileHelper* buffer) {
  unsigned char bytes[4];
  if (length < 4 || !buffer->ReadBytes(4, bytes)) return false;
  // A byte of 3 gives 8. A byte of 8 gives 256, which the mask reduces to 0, and that is refused
  // below before the bar is touched.
  int denominator = (1 << (bytes[1] & 31)) & 0xFF;
  if (denominator == 0) {
    buffer->SetError(kErrorBadDenominator);
    return false;
  }
  CMidiMeasure* measure = GetMeasure();
  // The meter goes straight to the bar, without an undo record. With no bar the four bytes are
  // still consumed and the values dropped, so the event must be in its measure before it is read.
  if (measure != nullptr && measure->GetSystem() != nullptr)
    measure->GetSystem()->SetSignature(bytes[0], denominator, bytes[2], bytes[3]);
  return true;
}

// Tells whether the score owns this bar's meter; GetParam, OpChangeSignature and OpRemove choose
// their path by it.
bool CMidiTimeSignature::InScoreBar() const {
  CMidiMeasure* measure = GetMeasure();
  return measure != nullptr && measure->GetSystem() != nullptr &&
         measure->GetSystem()->GetCorrespondingScoreSystem() != nullptr;
}

CString CMidiTimeSignature::GetParamName(int index) const {
  if (index < 5 || index > 8) return CMidiMetaEvent::GetParamName(index);
  CString text;
  // The string numbers run in column order, so column 8 loads 25022 + 3 = 25025; reordering either
  // side would mislabel the columns.
  text.LoadString(IDS_PARAM_NUMERATOR + static_cast<unsigned int>(index - 5));
  return text;
}

CMidiParam* CMidiTimeSignature::GetParam(int index) {
  CMidiTimeSignatureData data = GetSignature();
  switch (index) {
    // The bar of a score keeps its meter where the score puts it.
    case 2: return InScoreBar() ? nullptr : CMidiMetaEvent::GetParam(index);
    case 5: return new CMidiMetrumNumerator(this, 5, CString());
    case 6: return new CMidiMetrumDenominator(this, 6, CString());
    case 7: return new CMidiNumericBoundParam(data.m_nClocks, 0, 255, this, 7, CString());
    case 8: return new CMidiNumericBoundParam(data.m_nThirtySeconds, 0, 255, this, 8, CString());
    default: return CMidiMetaEvent::GetParam(index);
  }
}

bool CMidiTimeSignature::SetParam(CScoreOperator* op, CMidiParam* param) {
  auto* numeric = dynamic_cast<CMidiNumericParam*>(param);
  // A null parameter also ends here, because the cast of null gives null.
  if (numeric == nullptr) return false;
  // The edit starts from the whole current meter and replaces one field, so typing 3 as the
  // numerator of a 4/4 bar asks for 3/4 with the clocks and thirty-seconds unchanged.
  CMidiTimeSignatureData data = GetSignature();
  int value = static_cast<int>(numeric->GetValue());
  switch (param->GetIndex()) {
    case 5: data.m_nNumerator = value; break;
    case 6: data.m_nDenominator = value; break;
    case 7: data.m_nClocks = value; break;
    case 8: data.m_nThirtySeconds = value; break;
    default: return CMidiTrackEvent::SetParam(op, param);
  }
  // The group is opened only after the column is known, so the columns handed to the base class do
  // not end up inside it.
  op->BeginOperation(IDS_UNDO_CHANGE_METER);
  OpChangeSignature(op, data);
  op->FinishOperation();
  return true;
}

CString CMidiTimeSignature::GetParamString(int index, MidiTimeType type) const {
  CMidiTimeSignatureData data = GetSignature();
  int value;
  switch (index) {
    case 5: value = data.m_nNumerator; break;
    case 6: value = data.m_nDenominator; break;
    case 7: value = data.m_nClocks; break;
    case 8: value = data.m_nThirtySeconds; break;
    default: return CMidiMetaEvent::GetParamString(index, type);
  }
  CString text;
  text.Format("%d", value);
  return text;
}

void CMidiTimeSignature::OpChangeSignature(CScoreOperator* op, const CMidiTimeSignatureData& data) {
  // An equal meter ends the call before an atom is made, which keeps edits without effect out of
  // the undo record.
  if (data == GetSignature()) return;
  CMidiMeasure* measure = GetMeasure();
  if (measure == nullptr || measure->GetSystem() == nullptr || InScoreBar()) return;
  // The atom is given the bar, not this event, since the values live there.
  CMidiAtomOperation::Run(op, new COpMidiTimeSignatureChg(measure->GetSystem(), data));
}

CMidiTimeSignature* CMidiTimeSignature::OpInsert(CScoreOperator* op, CMidiMeasure* measure, long time,
                                                 const CMidiTimeSignatureData& data) {
  if (op == nullptr || measure == nullptr) return nullptr;
  CMidiSystem* bar = measure->GetSystem();
  // The score path leaves the work to the bar and does not use the time, as a bar's meter applies
  // from its start.
  if (bar != nullptr && bar->GetCorrespondingScoreSystem() != nullptr) return bar->OpChangeTimeSignature(op, data);
  op->BeginOperation(kOpInsertEvent);
  auto* event = CMidiOperations::OpInsertInternal<CMidiTimeSignature>(op, measure, time, 0xFF, kMetaType);
  // The event has to be inserted first: OpChangeSignature finds the bar through the event's
  // measure and does nothing without one.
  if (event != nullptr) event->OpChangeSignature(op, data);
  op->FinishOperation();
  return event;
}

CMidiTrackEvent* CMidiTimeSignature::OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) {
  // The meter is read from this event's own bar before the insertion begins, so the target bar
  // receives the source's values.
  return OpInsert(op, measure, time, GetSignature());
}

bool CMidiTimeSignature::OpRemove(CScoreOperator* op) {
  if (op == nullptr || GetMeasure() == nullptr) return false;
  if (InScoreBar()) {
    CTimeSignatureChunk* chunk = GetMeasure()->GetSystem()->GetCorrespondingScoreSystem()->GetTimeSignature();
    // A score bar without a time-signature symbol of its own has nothing to remove, and the call
    // returns false.
    return chunk != nullptr && chunk->Remove(op, nullptr);
  }
  op->BeginOperation(kOpRemoveEvent);
  OpChangeSignature(op, GetSignature());
  bool removed = CMidiMetaEvent::OpRemove(op);
  op->FinishOperation();
  return removed;
}
