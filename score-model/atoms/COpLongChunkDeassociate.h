// COpLongChunkDeassociate: unbinds a chunk from a spanner (see CLongChunkAssociationAtom).
// Inverts into COpLongChunkAssociate on the same path and spanner.
#pragma once

#include "score-model/atoms/CLongChunkAssociationAtom.h"

class COpLongChunkDeassociate : public CLongChunkAssociationAtom {
 public:
  COpLongChunkDeassociate(CLongChunkData* data, CChunk* chunk);
  // The inverse's form: another association atom's path and spanner.
  explicit COpLongChunkDeassociate(const CLongChunkAssociationAtom& other);

  bool Execute() override;
  COperation* CreateInverted() override;
  // The kind's direct DeassociateDirect; false for a kind without associations.
  static bool DoIt(CLongChunkData* data, CChunk* chunk);
};
