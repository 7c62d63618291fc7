// CLongChunkAtom: base of the atoms that change a spanner data object. The
// path names the spanner's part and staff and, at the chunk level, the
// spanner's identifier (no measure, depth 0); execution finds the spanner
// on that staff by identifier.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class CLongChunkData;

class CLongChunkAtom : public CScoreAtomOperation {
 protected:
  CLongChunkAtom() = default;

  // The path of the spanner on its staff.
  void SetLongChunkPath(CLongChunkData* data);
  // The path of another atom (the inverse's raw constructor) and its score.
  void CopyTargetOf(const CScoreAtomOperation& other);
  // The spanner found through the path on its staff; null when the path
  // fails or the staff has no spanner of that identifier.
  CLongChunkData* ResolveLongChunk();
};
