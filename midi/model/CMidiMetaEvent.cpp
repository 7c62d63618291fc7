/*
 * Gives meta events their shared file header, their conversion to and from plain data bytes, and
 * their link to the score. Data bytes are obtained by writing the event to a scratch buffer and
 * parsing the result, and are set by running Read over a buffer, so a derived class needs just
 * Write and Read to take part. Insertion and removal go through the score chunk, whose MIDI twin
 * is then the event concerned; removal falls back to the track event's own when there is no chunk.
 */
#include "midi/model/CMidiMetaEvent.h"

#include "midi/model/CMidiFileHelper.h"
#include "midi/model/CMidiInstrumentNameText.h"
#include "midi/model/CMidiLyricText.h"
#include "midi/model/CMidiMetaData.h"
#include "midi/model/CMidiMetaEOT.h"
#include "midi/model/CMidiMetaKeySignature.h"
#include "midi/model/CMidiMetaNumber.h"
#include "midi/model/CMidiMetaSMPTE.h"
#include "midi/model/CMidiTempo.h"
#include "midi/model/CMidiTimeSignature.h"
#include "midi/model/CMidiTrackNameText.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiSystem.h"
#include "operations/CScoreOperator.h"
#include "score-model/elements/CMetaEvChunk.h"
#include "score-model/structure/CMeasure.h"
#include "midi/model/MidiModelShared.h"

namespace {

const unsigned int IDS_PARAM_META_VALUE = 25026;
const unsigned int IDS_META_OTHER = 20521;

}  // namespace

CMidiMetaEvent::CMidiMetaEvent(unsigned int id, int metaType) : CMidiTrackEvent(id), m_nMetaType(metaType) {
  SetStatus(0xFF);
}

CMidiMetaEvent::~CMidiMetaEvent() = default;

CString CMidiMetaEvent::GetMetaEventName(int type) {
  switch (type) {
    case 0x00: return LoadText(20506);
    case 0x01: return LoadText(20507);
    case 0x02: return LoadText(20508);
    case 0x03: return LoadText(20509);
    case 0x04: return LoadText(20510);
    case 0x05: return LoadText(20511);
    case 0x06: return LoadText(20512);
    case 0x07: return LoadText(20513);
    case 0x08: return LoadText(20542);
    case 0x09: return LoadText(20541);
    case 0x20: return LoadText(20514);
    case 0x21: return LoadText(20540);
    case 0x2F: return LoadText(20515);
    case 0x51: return LoadText(20516);
    case 0x54: return LoadText(20517);
    case 0x58: return LoadText(20518);
    case 0x59: return LoadText(20519);
    case 0x7F: return LoadText(20520);
    // Types without a name of their own, such as 0x10, share this text; CreateMetaEvent likewise
    // falls back to raw data for them.
    default: return LoadText(IDS_META_OTHER);
  }
}

CMidiMetaEvent* CMidiMetaEvent::CreateMetaEvent(unsigned int id, int type) {
  switch (type) {
    case CMidiMetaNumber::kSequenceNumber:
    case CMidiMetaNumber::kChannelPrefix:
    // These classes serve several meta types and so are given the type; those built from the id
    // alone stand for a single one.
    case CMidiMetaNumber::kPort: return new CMidiMetaNumber(id, type);
    case CMidiMetaText::kText:
    case CMidiMetaText::kMarker:
    case CMidiMetaText::kCuePoint:
    case CMidiMetaText::kProgramName:
    case CMidiMetaText::kDeviceName: return new CMidiMetaText(id, type);
    case CMidiMetaText::kCopyright: return new CMidiCopyrightText(id);
    case CMidiMetaText::kTrackName: return new CMidiTrackNameText(id);
    case CMidiMetaText::kInstrumentName: return new CMidiInstrumentNameText(id);
    case CMidiMetaText::kLyric: return new CMidiLyricText(id);
    case CMidiMetaEOT::kMetaType: return new CMidiMetaEOT(id);
    case CMidiTempo::kMetaType: return new CMidiTempo(id);
    case CMidiMetaSMPTE::kMetaType: return new CMidiMetaSMPTE(id);
    case CMidiTimeSignature::kMetaType: return new CMidiTimeSignature(id);
    case CMidiMetaKeySignature::kMetaType: return new CMidiMetaKeySignature(id);
    // The type is kept with the raw data, so an unknown event is written back under the same type
    // byte.
    default: return new CMidiMetaData(id, type);
  }
}

CString CMidiMetaEvent::GetParamName(int index) const {
  if (index >= 5) return LoadText(IDS_PARAM_META_VALUE);
  return CMidiTrackEvent::GetParamName(index);
}

CString CMidiMetaEvent::GetParamString(int index, MidiTimeType type) const {
  if (index == 0) return GetMetaEventName(m_nMetaType);
  return CMidiTrackEvent::GetParamString(index, type);
}

bool CMidiMetaEvent::WriteHeader(CMidiFileHelper* buffer, long length) const {
  // The length takes one byte up to 127 and more above that: 200 becomes 81 48. Evaluation stops
  // at the first failed write.
  return WriteByte(buffer, 0xFF) && WriteByte(buffer, static_cast<unsigned long>(m_nMetaType)) &&
         WriteVariableLength(buffer, length);
}

std::vector<unsigned char> CMidiMetaEvent::GetMetaData() {
  CMidiFileHelper scratch(0, nullptr);
  // Writing leaves the cursor at the end, so it goes back to 0 before parsing.
  if (!Write(&scratch, MIDI_TIME_PLAYED) || !scratch.SetOffset(0)) return {};
  // An event may write others before its own (a linked instrument name its
  // channel prefix, with a delta time of 0 between): its data are those of
  // the last meta event written.
  for (;;) {
    // Holds FF and the meta type; neither is examined, since position alone decides which event
    // counts.
    unsigned char header[2];
    long length = 0;
    if (!scratch.ReadBytes(2, header) || !scratch.ReadVariableLength(length) || length < 0) return {};
    // Limits the count to what the buffer still holds, so the read below cannot run past its end.
    int count = static_cast<int>(std::min<long>(length, scratch.GetRemaining()));
    std::vector<unsigned char> bytes(static_cast<size_t>(count));
    if (count > 0) scratch.ReadBytes(count, bytes.data());
    long delta = 0;
    // With a channel prefix first, FF 20 01 03 00 FF 04 02 41 42, the first pass reads 03, finds
    // bytes left and consumes the delta 00; the second reads 41 42, finds nothing left and returns
    // them.
    if (scratch.GetRemaining() == 0 || !scratch.ReadVariableLength(delta)) return bytes;
  }
}

void CMidiMetaEvent::SetMetaData(const std::vector<unsigned char>& bytes) {
  // The helper works on a copy that outlives the Read call, so the caller's vector stays
  // untouched. Empty data become a null pointer with size 0.
  std::vector<unsigned char> copy(bytes);
  CMidiFileHelper buffer(static_cast<int>(copy.size()), copy.empty() ? nullptr : copy.data());
  Read(static_cast<int>(copy.size()), &buffer);
}

CMetaEvChunk* CMidiMetaEvent::GetCorrespondingScoreMeta() const {
  // A score twin of another kind gives null, so callers treat the event as having no meta chunk.
  return dynamic_cast<CMetaEvChunk*>(GetCorrespondingScoreObject());
}

void CMidiMetaEvent::SetCorrespondingScoreMeta(CMetaEvChunk* chunk) { SetCorrespondingScoreObject(chunk); }

void CMidiMetaEvent::OpUpdateScoreChunk(CScoreOperator* op) {
  // The data are serialized from the event's current values, so those must be set before this
  // call.
  if (CMetaEvChunk* chunk = GetCorrespondingScoreMeta()) chunk->SetMetaData(op, GetMetaData());
}

bool CMidiMetaEvent::CanInsertScoreChunk(CMidiMeasure* measure) {
  // Both the measure and its system need a score counterpart. CMidiMetaData::OpInsert uses this to
  // choose between inserting a chunk and inserting a MIDI event alone.
  return measure != nullptr && measure->GetCorrespondingScoreMeasure() != nullptr &&
         measure->GetSystem() != nullptr && measure->GetSystem()->GetCorrespondingScoreSystem() != nullptr;
}

CMidiMetaEvent* CMidiMetaEvent::OpInsert(CScoreOperator* op, int type, CMidiMeasure* measure, long time,
                                         const std::vector<unsigned char>& bytes) {
  if (op == nullptr || measure == nullptr || measure->GetSystem() == nullptr) return nullptr;
  CMeasure* scoreMeasure = measure->GetCorrespondingScoreMeasure();
  // The checks come before BeginOperation, so an early return leaves no undo group open.
  if (scoreMeasure == nullptr) return nullptr;
  op->BeginOperation(kOpInsertEvent);
  long position = measure->GetSystem()->GetScoreTimePos(time);
  CMetaEvChunk* chunk = CMetaEvChunk::Create(op, scoreMeasure, op->GetNewID(), type,
                                             static_cast<unsigned long>(std::max(position, 0L)), bytes);
  op->FinishOperation();
  // The caller gets the event linked to the new chunk; none is constructed directly here.
  return chunk == nullptr ? nullptr : chunk->GetCorrespondingMidiMetaEv();
}

bool CMidiMetaEvent::OpRemoveThroughChunk(CScoreOperator* op) {
  if (op == nullptr) return false;
  op->BeginOperation(kOpRemoveEvent);
  bool removed;
  if (CMetaEvChunk* chunk = GetCorrespondingScoreMeta())
    removed = chunk->Remove(op, nullptr);
  else
    removed = CMidiTrackEvent::OpRemove(op);
  // Reached on both branches, so the group is closed even when the removal failed.
  op->FinishOperation();
  return removed;
}
