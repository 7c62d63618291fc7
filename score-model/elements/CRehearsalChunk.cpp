/*
 * Stores and draws a framed number sign and ties it to the editor's commands. The number lives in
 * m_nSubType, which the base class's part of the record already carries, so only a hidden byte is
 * added here. Draw passes the number to the glyph call, and GetMainCommand adds it to the first
 * command.
 */
#include "score-model/elements/CRehearsalChunk.h"

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/elements/CScoreUnits.h"

namespace {

const unsigned int kFirstFingeringCommand = 16536;

// Command 0 also passes, beside the ten commands for the numbers 0 to 9.
bool IsFingeringCommand(unsigned int c) { return c == 0 || (c >= 16536 && c <= 16545); }

}  // namespace

CRehearsalChunk::CRehearsalChunk(unsigned int id, int number)
    : CSimpleMeasureChunk(id, kType, PITCHEX_FREE_SYMBOL_DEFAULT) {
  m_nSubType = number;
  m_nLength = 3;
}

bool CRehearsalChunk::Load(CQVFLoader& loader) {
  CSimpleMeasureChunk::Load(loader);
  SetHiddenDirect(loader.GetValue(1) != 0);
  return !loader.HasReadPastEnd();
}

void CRehearsalChunk::SaveContents(CQVFSaver& saver, bool flag) {
  CSimpleMeasureChunk::SaveContents(saver, flag);
  saver.AddValue(IsHidden() ? 1 : 0, 1);
}

void CRehearsalChunk::Draw(CScoreDC* dc, CStaffRect*, unsigned long flags, bool) {
  DrawFramed(dc, flags, [&](CScoreDC* d, int x) { d->DrawRehearsalSymbol(x, GetPitchEx(), m_nSubType); });
}

unsigned int CRehearsalChunk::GetMainCommand(CStaffRect*) {
  // Number 3 gives 16539; the numbers 0 to 9 fill the range IsFingeringCommand accepts.
  return kFirstFingeringCommand + static_cast<unsigned int>(m_nSubType);
}

bool CRehearsalChunk::IsOperationRealizable(CStaffRect*, int operation, unsigned int command,
                                            unsigned long flags) {
  return IsRealizable(operation, command, flags, {IsFingeringCommand, nullptr, false});
}
