/*
 * Creates, loads, saves, pastes and edits one MIDI controller change kept in a measure. The state
 * is the inherited m_Data record, and its type is set to this class's own code wherever a record
 * is built or replaced. Load and SaveContents mirror each other after the base part, so a change
 * to one needs the same change in the other. The first entry of m_Controls is the MIDI
 * counterpart, refreshed when the record is replaced.
 */
#include "score-model/elements/CControlEvChunk.h"

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-model/structure/CMeasure.h"

CControlEvChunk::CControlEvChunk(unsigned int id) : CMidiChunk(id, kType) {}

CControlEvChunk* CControlEvChunk::Create(CScoreOperator* op, CMeasure* measure, unsigned int id, unsigned long time,
                                         int voice, int controller, int value) {
  CMidiChunkData data;
  data.type = kType;
  data.time = time;
  data.voice = voice;
  data.number = controller;
  data.value = value;
  return CreateWith<CControlEvChunk>(op, measure, id, data);
}

bool CControlEvChunk::Load(CQVFLoader& loader) {
  CMidiChunk::Load(loader);
  m_Data.number = static_cast<int>(loader.GetValue(4));
  m_Data.value = static_cast<int>(loader.GetValue(4));
  // A stream that runs out in the base part or in the last eight bytes makes this false.
  return !loader.HasReadPastEnd();
}

void CControlEvChunk::SaveContents(CQVFSaver& saver, bool flag) {
  CMidiChunk::SaveContents(saver, flag);
  saver.AddValue(static_cast<unsigned int>(m_Data.number), 4);
  saver.AddValue(static_cast<unsigned int>(m_Data.value), 4);
}

void CControlEvChunk::PasteCopyOfSelf(CMeasure* measure, CScoreOperator* op, CPasteAssociationsMap*, ClipboardData*,
                                      int offset) {
  int pos = 0;
  if (op == nullptr || !PastePlace(measure, pos, offset)) return;
  CMidiChunkData data;
  data.type = kType;
  // The time is worked out anew from the place pasted to; the source's own time is not carried
  // over.
  data.time = static_cast<unsigned long>(measure->GetTimePosForLogPosDirect(pos));
  data.voice = m_Data.voice;
  data.number = GetControllerNumber(0);
  data.value = GetValue(0);
  CreateWith<CControlEvChunk>(op, measure, op->GetNewID(), data, pos);
}

void CControlEvChunk::SetData(const CMidiChunkData& data) {
  m_Data = data;
  m_Data.type = GetType();
  if (!m_Controls.empty()) m_Controls.front()->RefreshFromScore();
}

void CControlEvChunk::OpSetValue(CScoreOperator* op, int, int value) { ChangeField(op, &CMidiChunkData::value, value); }

void CControlEvChunk::OpSetMidiTimePos(CScoreOperator* op, CMidiSystem* bar, int, unsigned long time) {
  SetTimePos(op, bar, time);
}

void CControlEvChunk::SetCorrespondingMidiControlEv(IMidiControlTwin* event) {
  if (!m_Controls.empty() && m_Controls.front() == event) return;
  if (!m_Controls.empty()) RemoveCorrespondingMidiControl(m_Controls.front());
  AddCorrespondingMidiControl(event, 0);
}
