/*
 * Keeps a tempo word's number, its tempo and an optional free name in step with the width the
 * symbol takes and with its linked MIDI event. The constructor picks a starting tempo from a
 * hidden setting, and GetBPM falls back to the score when the stored tempo is 0. SetValue stores a
 * tempo and refreshes the MIDI twin, while ChangeValue chooses between that and an undoable atom.
 * CheckLen has to run after the word or the name changes, as the width is derived from them.
 */
#include "score-model/elements/CTempoSymbolChunk.h"

#include <algorithm>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/COpChangeTempo.h"
#include "score-model/atoms/COpSimpleMeasureChunkDel.h"
#include "score-model/elements/CScoreUnits.h"
#include "score-model/elements/CTempoMarkChunk.h"
#include "score-base/midi-link/CMidiSyncObject.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CScore.h"
#include "services/CGProperties.h"

namespace {

// Per word 1..9: the width in characters and the palette command.
struct WordInfo {
  int width;
  unsigned int command;
};
// Indexed by word number less one, so callers check IsWord first. The last entry's command, 16562,
// lies outside the run 16518 to 16525 and is therefore tested separately in IsTempoWordCommand.
const WordInfo kWords[TEMPO_WORD_COUNT] = {{5, 16518}, {5, 16519}, {6, 16520}, {7, 16521}, {6, 16522},
                                           {8, 16523}, {5, 16524}, {10, 16525}, {6, 16562}};
const unsigned int kDefaultWordCommand = 16522;
const unsigned int IDS_UNDO_DELETE_SYMBOL = 44040;

bool IsWord(int word) { return word >= 1 && word <= TEMPO_WORD_COUNT; }

bool IsTempoWordCommand(unsigned int c) { return c == 0 || (c >= 16518 && c <= 16525) || c == 16562; }

}  // namespace

CTempoSymbolChunk::CTempoSymbolChunk(unsigned int id, int word)
    : CSimpleMeasureChunk(id, kType, PITCHEX_FREE_SYMBOL_DEFAULT), m_nBPM(0) {
  m_nSubType = std::clamp(word, 1, TEMPO_WORD_COUNT);
  // Word 3 reads setting 1053 + 3 - 1 = 1055 and word 8 reads 1060; word 9 does not continue the
  // run and reads 1067.
  m_nBPM = g_Properties->GetHiddenPropertyValue_int(
      m_nSubType == TEMPO_WORD_COUNT ? HIDDEN_PROPERTY_TEMPO_WORD_9 : HIDDEN_PROPERTY_TEMPO_WORD_1 + m_nSubType - 1);
  CheckLen();
}

void CTempoSymbolChunk::SetValue(int bpm) {
  m_nBPM = bpm;
  if (CMidiSyncObject* twin = GetMidiTwinEvent()) twin->RefreshFromScore();
}

void CTempoSymbolChunk::ChangeValue(CScoreOperator* op, int bpm) {
  if (CScoreAtomOperation::Records(op))
    CScoreAtomOperation::ExecuteThrough(op, new COpChangeTempo(this, bpm));
  else
    SetValue(bpm);
}

long CTempoSymbolChunk::GetBPM() {
  if (m_nBPM != 0) return m_nBPM;
  // A stored 0 is resolved at each call, so a later change of the score's default takes effect.
  // Outside a measure or score the result stays 0, which callers must expect.
  CScore* score = GetMeasure() != nullptr ? GetMeasure()->GetScore() : nullptr;
  return score != nullptr ? score->GetDefaultTempoBPM() : 0;
}

void CTempoSymbolChunk::OpSetMidiTimePos(CScoreOperator* op, CMidiSystem* bar, unsigned long timePos) {
  MoveTempoSymbolToMidiTime(this, op, bar, timePos);
}

void CTempoSymbolChunk::CheckLen() {
  if (!m_strUncommonName.IsEmpty())
    m_nLength = CharacterCount(m_strUncommonName);
  else if (IsWord(m_nSubType))
    m_nLength = kWords[m_nSubType - 1].width;
}

void CTempoSymbolChunk::SetUncommonNameDirect(const CString& name) {
  m_strUncommonName = name;
  CheckLen();
}

bool CTempoSymbolChunk::Load(CQVFLoader& loader) {
  CSimpleMeasureChunk::Load(loader);
  m_nBPM = static_cast<int>(loader.GetValue(2));
  m_strUncommonName = loader.GetStringMFC(CEncodingConversion::UTF8);
  // The base record has already supplied a hidden flag; this later one replaces it, so it must be
  // read last.
  SetHiddenDirect(loader.GetValue(1) != 0);
  return !loader.HasReadPastEnd();
}

void CTempoSymbolChunk::SaveContents(CQVFSaver& saver, bool flag) {
  CSimpleMeasureChunk::SaveContents(saver, flag);
  // Two bytes are kept, so a tempo from 0 to 65535 comes back unchanged.
  saver.AddValue(static_cast<unsigned int>(m_nBPM) & 0xFFFF, 2);
  saver.AddStringMFC(m_strUncommonName, CEncodingConversion::UTF8);
  saver.AddValue(IsHidden() ? 1 : 0, 1);
}

void CTempoSymbolChunk::Draw(CScoreDC* dc, CStaffRect*, unsigned long flags, bool) {
  DrawFramed(dc, flags, [&](CScoreDC* d, int x) {
    if (HasUncommonName())
      d->DrawTempoSymbolUncommon(x, GetPitchEx(), m_strUncommonName);
    else
      d->DrawTempoSymbol(x, GetPitchEx(), m_nSubType);
  });
}

bool CTempoSymbolChunk::Remove(CScoreOperator* op, CStaffRect*) {
  if (op == nullptr) return false;
  op->BeginOperation(IDS_UNDO_DELETE_SYMBOL);
  if (CScoreAtomOperation::Records(op)) {
    // Writing the current pitchEx and tempo back changes nothing visible, but it puts them into
    // the undo record before the deletion atom.
    SetBasePitchEx(op, GetPitchEx());
    ChangeValue(op, m_nBPM);
    SetUncommonName(op, CString());
    SetHidden(op, false);
  }
  const bool removed = CScoreAtomOperation::ExecuteThrough(op, new COpSimpleMeasureChunkDel(this));
  op->FinishOperation();
  return removed;
}

void CTempoSymbolChunk::PasteCopyOfSelf(CMeasure* measure, CScoreOperator* op, CPasteAssociationsMap*,
                                        ClipboardData*, int offset) {
  auto* copy = dynamic_cast<CTempoSymbolChunk*>(PasteBase(measure, op, offset));
  if (copy == nullptr) return;
  copy->SetUncommonName(op, m_strUncommonName);
  copy->ChangeValue(op, m_nBPM);
}

unsigned int CTempoSymbolChunk::GetMainCommand(CStaffRect*) {
  return IsWord(m_nSubType) ? kWords[m_nSubType - 1].command : kDefaultWordCommand;
}

bool CTempoSymbolChunk::IsOperationRealizable(CStaffRect*, int operation, unsigned int command,
                                              unsigned long flags) {
  if (flags & 1) return true;
  if ((operation & 0x40) && IsTempoWordCommand(command)) return true;
  if (operation & (0x100 | 0x100000)) return true;
  // Both bits are needed here: operation 0x10010 is accepted with command 0 but refused with
  // command 16518.
  return (operation & 0x10) && (operation & 0x10000) && command == 0;
}
