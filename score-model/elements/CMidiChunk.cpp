/*
 * Keeps the record of a notation-free MIDI chunk in step with its file form, its measure and its
 * MIDI twin. Edits hand a whole new record to ChangeData, which runs an undoable atom when the
 * operator records and applies the change at once otherwise. SetData and the Direct setters store
 * values first and then update the twin if there is one. Load and SaveContents must keep the same
 * fields, widths and order, since derived classes put their own data after them.
 */
#include "score-model/elements/CMidiChunk.h"

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-model/atoms/COpMeasureChunkIns.h"
#include "score-model/atoms/COpMidiChunkChg.h"
#include "score-model/elements/CScoreUnits.h"
#include "score-base/midi-link/CMidiSyncObject.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"

namespace {

// A save that cannot hold a value in its field.
const unsigned int IDS_SAVE_VALUE_TOO_LARGE = 60900;

}  // namespace

CMidiChunk::CMidiChunk(unsigned int id, unsigned long type) : CMeasureChunk(id, type) { m_Data.type = type; }

bool CMidiChunk::Load(CQVFLoader& loader) {
  CMeasureChunk::Load(loader);
  m_Data.type = GetType();
  m_Data.subtype = static_cast<int>(loader.GetValue(4));
  m_Data.time = loader.GetValue(4);
  // The signed cast brings back a negative voice: -1 is saved as 255 and read as -1.
  m_Data.voice = static_cast<signed char>(loader.GetValue(1));
  return !loader.HasReadPastEnd();
}

void CMidiChunk::Draw(CScoreDC*, CStaffRect*, unsigned long, bool) {}

bool CMidiChunk::Remove(CScoreOperator* op, CStaffRect* rect) {
  if (op == nullptr) return CMeasureChunk::Remove(op, rect);
  op->BeginOperation(0);
  // This calls ChangeData and not ChangeField, which would drop the step because the record equals
  // the current one.
  ChangeData(op, GetData());
  const bool removed = CMeasureChunk::Remove(op, rect);
  op->FinishOperation();
  return removed;
}

void CMidiChunk::ChangeVoice(CScoreOperator* op, int voice) { ChangeField(op, &CMidiChunkData::voice, voice); }

unsigned int CMidiChunk::GetMainCommand(CStaffRect*) { return 0; }

void CMidiChunk::SaveContents(CQVFSaver& saver, bool flag) {
  CMeasureChunk::SaveContents(saver, flag);
  saver.AddValue(static_cast<unsigned int>(m_Data.subtype), 4);
  saver.AddValue(static_cast<unsigned int>(m_Data.time), 4);
  saver.AddValue(static_cast<unsigned int>(m_Data.voice) & 0xFF, 1);
}

void CMidiChunk::CalculateChunkRectangles(CRectManager<CStaffRect>*, int, int, std::list<int>&, unsigned long) {}

void CMidiChunk::SetData(const CMidiChunkData& data) {
  m_Data = data;
  // A caller's record may hold the default type 0, so the chunk's own type is put back.
  m_Data.type = GetType();
  if (CMidiSyncObject* twin = GetMidiTwinEvent()) twin->RefreshFromScore();
}

void CMidiChunk::ChangeData(CScoreOperator* op, const CMidiChunkData& data) {
  if (CScoreAtomOperation::Records(op))
    CScoreAtomOperation::ExecuteThrough(op, new COpMidiChunkChg(this, data));
  else
    COpMidiChunkChg::DoIt(this, data);
}

void CMidiChunk::SetTimePosDirect(unsigned long time) {
  m_Data.time = time;
  SetLogicalPos(GetMeasure() != nullptr ? GetMeasure()->GetLogPosForTimePosDirect(static_cast<unsigned int>(time)) : 0);
  if (CMidiSyncObject* twin = GetMidiTwinEvent()) twin->MoveToScoreTime(time);
}

void CMidiChunk::SetVoiceDirect(int voice) {
  m_Data.voice = voice;
  CStaff* staff = GetStaff();
  CMidiSyncObject* twin = GetMidiTwinEvent();
  // Voice -1, or one past the staff's voices, is stored all the same; only the instrument update
  // is skipped.
  if (staff != nullptr && twin != nullptr && voice >= 0 && voice < STAFF_VOICES)
    twin->SetInstrumentFromStaff(staff->GetInstrument(voice));
}

void CMidiChunk::SetTimePos(CScoreOperator* op, CMidiSystem* bar, unsigned long time) {
  // If the move fails the time stays as it was, so the chunk does not take a time meant for
  // another measure.
  if (bar != nullptr && !MoveToMeasureOfMidiBar(op, bar)) return;
  ChangeField(op, &CMidiChunkData::time, time);
}

CMidiChunk* CMidiChunk::CreateChunk(CScoreOperator* op, CMeasure* measure, unsigned int id,
                                    const CMidiChunkData& data, int pos) {
  if (measure == nullptr) return nullptr;
  if (pos < 0) pos = measure->GetLogPosForTimePosDirect(static_cast<unsigned int>(data.time));
  if (op != nullptr) {
    op->BeginOperation(0);
    // The atom carries only type, position, identifier and subtype; time, voice, values and bytes
    // follow through ChangeData below, within the same operation.
    CScoreAtomOperation::ExecuteThrough(op, new COpMeasureChunkIns(measure, data.type, pos, id, data.subtype));
  } else {
    COpMeasureChunkIns::DoIt(data.type, id, measure, pos, data.subtype);
  }
  auto* chunk = dynamic_cast<CMidiChunk*>(measure->FindChunkByID(id));
  if (chunk != nullptr) chunk->ChangeData(op, data);
  if (op != nullptr) op->FinishOperation();
  return chunk;
}

bool CMidiChunk::PastePlace(CMeasure*& measure, int& pos, int offset) const {
  pos = GetLogicalPos() + offset;
  // With the width of 32768, position 32000 and offset 2000 give 34000, which becomes 1232 in the
  // next measure; exactly 32768 stays put.
  while (measure != nullptr && pos > QVF_LOGICAL_WIDTH) {
    pos -= QVF_LOGICAL_WIDTH;
    measure = measure->GetNextMeasure();
  }
  return measure != nullptr;
}

void CMidiChunk::LoadBytes(CQVFLoader& loader) {
  std::vector<char> bytes = loader.GetBuffer();
  m_Data.data.assign(bytes.begin(), bytes.end());
}

void CMidiChunk::SaveBytes(CQVFSaver& saver) const {
  if (m_Data.data.size() > static_cast<size_t>(MIDI_CHUNK_MAX_DATA)) {
    // Its count would wrap: the save fails rather than write a damaged file.
    saver.MarkFailed(IDS_SAVE_VALUE_TOO_LARGE);
    saver.AddBuffer(nullptr, 0);
    return;
  }
  // At most 65506 bytes get here, so the 16-bit count cannot wrap.
  saver.AddBuffer(m_Data.data.data(), static_cast<unsigned short>(m_Data.data.size()));
}
