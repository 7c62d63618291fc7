/*
 * Holds a key signature as a count of sharps or flats plus a tonality, and handles its file bytes,
 * grid columns and undoable edits. Column edits enter through SetParam, which opens an undo group
 * and passes the value to an OpChange method; these run a COpMidiKeySignatureChg atom instead of
 * assigning the fields themselves. The OpChange methods do nothing while the event is in no
 * measure, so OpInsert places the event first and sets its data afterwards. Where the bar belongs
 * to the score, inserting and removing act on the score measure's key signature instead.
 */
#include "midi/model/CMidiMetaKeySignature.h"

#include <algorithm>

#include "midi/model/CMidiFileHelper.h"
#include "midi/model/CMidiKeySignatureParam.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiOperations.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTonalityParam.h"
#include "midi/model/atoms/COpMidiKeySignatureChg.h"
#include "operations/CScoreOperator.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/structure/CMeasure.h"

namespace {

const unsigned int IDS_PARAM_KEY = 25013;
const unsigned int IDS_PARAM_TONALITY = 25014;
const unsigned int IDS_TONALITY_MAJOR = 44141;
const unsigned int IDS_UNDO_KEY_SIGNATURE = 44069;

// True only when the whole chain from measure over MIDI system to score system exists. Each link
// is tested before the next is followed, so a null measure simply gives false.
bool InScoreBar(const CMidiMeasure* measure) {
  return measure != nullptr && measure->GetSystem() != nullptr &&
         measure->GetSystem()->GetCorrespondingScoreSystem() != nullptr;
}

}  // namespace

CMidiMetaKeySignature::CMidiMetaKeySignature(unsigned int id)
    : CMidiMetaEvent(id, kMetaType), m_nKey(0), m_nTonality(kMajor) {}

void CMidiMetaKeySignature::SetKey(int key) { m_nKey = std::clamp(key, -7, 7); }

// The tonality is left to the constructor, which sets major, the same value that SetTonality and
// Read store.
CMidiTrackEvent* CMidiMetaKeySignature::Clone() const {
  auto* copy = new CMidiMetaKeySignature(GetID());
  copy->SetTimes(GetTime(MIDI_TIME_PLAYED), GetTime(MIDI_TIME_DISPLAY));
  copy->SetKey(m_nKey);
  return copy;
}

bool CMidiMetaKeySignature::Write(CMidiFileHelper* buffer, MidiTimeType) {
  // The mask keeps the low byte of the negative number, so -3 goes out as 0xFD. The chain stops at
  // the first write that fails, and the caller gets false.
  return WriteHeader(buffer, 2) && WriteByte(buffer, static_cast<unsigned long>(m_nKey) & 0xFF) &&
         WriteByte(buffer, static_cast<unsigned long>(m_nTonality));
}

bool CMidiMetaKeySignature::Read(int length, CMidiFileHelper* buffer) {
  unsigned char bytes[2];
  // The length is tested first, so a refused event takes nothing from the buffer and keeps its old
  // key. A length above 2 is accepted, but just two bytes are consumed here.
  if (length < 2 || !buffer->ReadBytes(2, bytes)) return false;
  // The signed cast has to come before the widening to int: 0xFD becomes -3, while as an unsigned
  // 253 it would be clamped to 7.
  SetKey(static_cast<signed char>(bytes[0]));
  m_nTonality = kMajor;
  return true;
}

CString CMidiMetaKeySignature::GetParamName(int index) const {
  CString text;
  if (index == 5) text.LoadString(IDS_PARAM_KEY);
  else if (index == 6) text.LoadString(IDS_PARAM_TONALITY);
  else return CMidiMetaEvent::GetParamName(index);
  return text;
}

CMidiParam* CMidiMetaKeySignature::GetParam(int index) {
  switch (index) {
    // The key of a score bar is placed by the score.
    case 2: {
      CMidiMeasure* measure = GetMeasure();
      bool scoreBar = measure != nullptr && measure->GetSystem() != nullptr &&
                      measure->GetSystem()->GetCorrespondingScoreSystem() != nullptr;
      // Null means that the column offers no parameter for this event, so callers must be prepared
      // for it.
      return scoreBar ? nullptr : CMidiMetaEvent::GetParam(index);
    }
    case 5: return new CMidiKeySignatureParam(this, 5, CString());
    case 6: return new CMidiTonalityParam(this, 6, CString());
    default: return CMidiMetaEvent::GetParam(index);
  }
}

bool CMidiMetaKeySignature::SetParam(CScoreOperator* op, CMidiParam* param) {
  if (param == nullptr) return false;
  int index = param->GetIndex();
  if (index != 5 && index != 6) return CMidiMetaEvent::SetParam(op, param);
  auto* numeric = dynamic_cast<CMidiNumericParam*>(param);
  // A non-numeric parameter is turned away before the undo group opens, so no early return can
  // leave BeginOperation without its FinishOperation.
  if (numeric == nullptr) return false;
  op->BeginOperation(IDS_UNDO_KEY_SIGNATURE);
  if (index == 5)
    OpChangeKey(op, static_cast<int>(numeric->GetValue()));
  else
    OpChangeTonality(op, static_cast<int>(numeric->GetValue()));
  op->FinishOperation();
  return true;
}

CString CMidiMetaKeySignature::GetParamString(int index, MidiTimeType type) const {
  CString text;
  // The sign selects the suffix and is not printed: 3 gives "3 #" and -2 gives "2 b".
  if (index == 5) {
    // Flats and sharps as the key column's drop-down names them.
    if (m_nKey == 0) text = "C";
    else if (m_nKey > 0) text.Format("%d #", m_nKey);
    else text.Format("%d b", -m_nKey);
    return text;
  }
  if (index == 6) {
    text.LoadString(IDS_TONALITY_MAJOR);
    return text;
  }
  return CMidiMetaEvent::GetParamString(index, type);
}

void CMidiMetaKeySignature::OpChangeKey(CScoreOperator* op, int key) {
  if (key == m_nKey || GetMeasure() == nullptr) return;
  // The atom takes both values as a pair, so the current tonality travels along with the new key.
  CMidiAtomOperation::Run(op, new COpMidiKeySignatureChg(this, {key, m_nTonality}));
}

void CMidiMetaKeySignature::OpChangeTonality(CScoreOperator* op, int tonality) {
  if (tonality == m_nTonality || GetMeasure() == nullptr) return;
  CMidiAtomOperation::Run(op, new COpMidiKeySignatureChg(this, {m_nKey, tonality}));
}

void CMidiMetaKeySignature::OpChangeData(CScoreOperator* op, int key, int tonality) {
  // Both values have to match for the call to be skipped. Changing them together costs one atom,
  // where OpChangeKey followed by OpChangeTonality could run two.
  if ((key == m_nKey && tonality == m_nTonality) || GetMeasure() == nullptr) return;
  CMidiAtomOperation::Run(op, new COpMidiKeySignatureChg(this, {key, tonality}));
}

CMidiMetaKeySignature* CMidiMetaKeySignature::OpInsert(CScoreOperator* op, CMidiMeasure* measure, long time, int key,
                                                       int tonality) {
  if (op == nullptr || measure == nullptr) return nullptr;
  // In a score bar the time is not used, since the change applies to the measure as a whole, and
  // no undo group is opened here.
  if (InScoreBar(measure))
    return measure->GetCorrespondingScoreMeasure() != nullptr ? measure->OpChangeKeySignature(op, key, tonality) : nullptr;
  op->BeginOperation(kOpInsertEvent);
  auto* event = CMidiOperations::OpInsertInternal<CMidiMetaKeySignature>(op, measure, time, 0xFF, kMetaType);
  if (event != nullptr) event->OpChangeData(op, key, tonality);
  op->FinishOperation();
  return event;
}

CMidiTrackEvent* CMidiMetaKeySignature::OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) {
  return OpInsert(op, measure, time, m_nKey, m_nTonality);
}

bool CMidiMetaKeySignature::OpRemove(CScoreOperator* op) {
  if (op == nullptr || GetMeasure() == nullptr) return false;
  // The test is for a score measure, not for a score system as in InScoreBar. If that measure has
  // no key signature the result is false and the MIDI event stays.
  if (CMeasure* scoreMeasure = GetMeasure()->GetCorrespondingScoreMeasure()) {
    CKeySignatureChunk* key = scoreMeasure->GetKeySignature();
    return key != nullptr && key->Remove(op, nullptr);
  }
  op->BeginOperation(kOpRemoveEvent);
  bool removed = CMidiMetaEvent::OpRemove(op);
  op->FinishOperation();
  return removed;
}
