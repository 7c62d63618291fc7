/*
 * Gives the breath mark its fixed width, draws it through the framed drawing it inherits, and ties
 * it to a single command.
 */
#include "score-model/elements/CBreathChunk.h"

#include "score-drawing/CScoreDC.h"
#include "score-model/elements/CScoreUnits.h"

namespace {
const unsigned int kBreathCommand = 16551;
}  // namespace

CBreathChunk::CBreathChunk(unsigned int id) : CSimpleMeasureChunk(id, kType, PITCHEX_FREE_SYMBOL_DEFAULT) {
  m_nLength = 1;
}

void CBreathChunk::Draw(CScoreDC* dc, CStaffRect*, unsigned long flags, bool) {
  DrawFramed(dc, flags, [&](CScoreDC* d, int x) { d->DrawBreathSymbol(x, GetPitchEx()); });
}

unsigned int CBreathChunk::GetMainCommand(CStaffRect*) { return kBreathCommand; }

// Command 0 passes the command filter as well as the breath's own; every other command fails it.
bool CBreathChunk::IsOperationRealizable(CStaffRect*, int operation, unsigned int command, unsigned long flags) {
  return IsRealizable(operation, command, flags,
                      {[](unsigned int c) { return c == kBreathCommand || c == 0; }, nullptr, false});
}
