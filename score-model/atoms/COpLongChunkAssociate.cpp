/*
 * Resolves a spanner and a chunk through the shared base class and asks the spanner to bind the
 * chunk, passing on its answer as the result.
 */
#include "score-model/atoms/COpLongChunkAssociate.h"

#include "score-model/atoms/COpLongChunkDeassociate.h"
#include "score-model/elements/CLongChunkData.h"

COpLongChunkAssociate::COpLongChunkAssociate(CLongChunkData* data, CChunk* chunk) : CLongChunkAssociationAtom(data, chunk) {}

COpLongChunkAssociate::COpLongChunkAssociate(const CLongChunkAssociationAtom& other) : CLongChunkAssociationAtom(other) {}

bool COpLongChunkAssociate::Execute() {
  CLongChunkData* data = nullptr;
  CChunk* chunk = nullptr;
  if (!Resolve(data, chunk)) return false;
  return DoIt(data, chunk);
}

// Passing *this selects the other atom's constructor that takes the base class, which hands over
// path and spanner.
COperation* COpLongChunkAssociate::CreateInverted() { return new COpLongChunkDeassociate(*this); }

bool COpLongChunkAssociate::DoIt(CLongChunkData* data, CChunk* chunk) {
  return data != nullptr && chunk != nullptr && data->AssociateChunkDirect(chunk);
}
