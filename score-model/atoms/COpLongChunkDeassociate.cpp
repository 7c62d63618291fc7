/*
 * Mirrors the associating atom: it resolves the spanner and the chunk through the shared base
 * class, then asks the spanner to release the chunk.
 */
#include "score-model/atoms/COpLongChunkDeassociate.h"

#include "score-model/atoms/COpLongChunkAssociate.h"
#include "score-model/elements/CLongChunkData.h"

COpLongChunkDeassociate::COpLongChunkDeassociate(CLongChunkData* data, CChunk* chunk) : CLongChunkAssociationAtom(data, chunk) {}

COpLongChunkDeassociate::COpLongChunkDeassociate(const CLongChunkAssociationAtom& other) : CLongChunkAssociationAtom(other) {}

bool COpLongChunkDeassociate::Execute() {
  CLongChunkData* data = nullptr;
  CChunk* chunk = nullptr;
  if (!Resolve(data, chunk)) return false;
  return DoIt(data, chunk);
}

// The new atom copies this one's path and spanner, so undo binds the same pair again.
COperation* COpLongChunkDeassociate::CreateInverted() { return new COpLongChunkAssociate(*this); }

bool COpLongChunkDeassociate::DoIt(CLongChunkData* data, CChunk* chunk) {
  return data != nullptr && chunk != nullptr && data->DeassociateChunkDirect(chunk);
}
