// COpLongChunkAssociate: binds a chunk to a spanner (see CLongChunkAssociationAtom).
// Inverts into COpLongChunkDeassociate on the same path and spanner.
#pragma once

#include "score-model/atoms/CLongChunkAssociationAtom.h"

class COpLongChunkAssociate : public CLongChunkAssociationAtom {
 public:
  COpLongChunkAssociate(CLongChunkData* data, CChunk* chunk);
  // The inverse's form: another association atom's path and spanner.
  explicit COpLongChunkAssociate(const CLongChunkAssociationAtom& other);

  bool Execute() override;
  COperation* CreateInverted() override;
  // The kind's direct AssociateDirect; false for a kind without associations.
  static bool DoIt(CLongChunkData* data, CChunk* chunk);
};
