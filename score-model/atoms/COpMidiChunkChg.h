// COpMidiChunkChg: replaces the record of a MIDI event chunk (its SetData,
// which brings the MIDI twin up to date). Keeps the path down to the chunk
// (depth 1); inverts into itself with the old and new records swapped.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"
#include "score-model/elements/CMidiChunk.h"

class COpMidiChunkChg : public CScoreAtomOperation {
 public:
  COpMidiChunkChg(CMidiChunk* chunk, const CMidiChunkData& data);
  // The inverse's form: the path, the old and the new record.
  COpMidiChunkChg(const unsigned int* path, const CMidiChunkData& oldData, const CMidiChunkData& newData);

  bool Execute() override;
  COperation* CreateInverted() override;
  // The change without an atom; true.
  static bool DoIt(CMidiChunk* chunk, const CMidiChunkData& data);

 private:
  CMidiChunkData m_Old;
  CMidiChunkData m_New;
};
