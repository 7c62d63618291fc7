// CLongChunkAssociationAtom: base of the atoms that bind a chunk to a spanner
// and unbind it (COpLongChunkAssociate, COpLongChunkDeassociate). The path
// runs down to the bound chunk: a vertical event or pedal step at the chunk
// level, a stem at the sub-chunk level, a note at the sub-sub-chunk level,
// with the depth of the deepest level set; the spanner's identifier is kept
// beside it. The spanner's kind picks the chunk it binds: beams and two-note
// tremolos the stem, ties and glissandi the note, long pedals the step.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class CChunk;
class CLongChunkData;

class CLongChunkAssociationAtom : public CScoreAtomOperation {
 public:
  unsigned int GetLongChunkID() const { return m_nLongChunkID; }

 protected:
  CLongChunkAssociationAtom(CLongChunkData* data, CChunk* chunk);
  // The inverse's form: the other atom's path and spanner.
  explicit CLongChunkAssociationAtom(const CLongChunkAssociationAtom& other);

  // Resolves the path and the spanner on the path's staff, and picks the
  // chunk the spanner's kind binds; false when any of them is missing.
  bool Resolve(CLongChunkData*& data, CChunk*& chunk);
  // The chunk of the path that a spanner of that type code binds; null for
  // a kind without associations.
  static CChunk* ChunkForKind(unsigned long type, void* const* pointers);

  unsigned int m_nLongChunkID;
};
