/*
 * Records where a chunk sits by climbing from it towards its measure, and later turns that record
 * back into a spanner and the chunk it binds. The constructor fills one path level at each step of
 * the climb. Resolve looks the spanner up by identifier on the path's staff, and the type found
 * there decides which level of the path is handed out.
 */
#include "score-model/atoms/CLongChunkAssociationAtom.h"

#include "score-model/elements/CChunk.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CLongChunkData.h"
#include "score-model/elements/CMeasureChunk.h"
#include "score-model/elements/CNoteBaseChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CStaff.h"

// The climb starts at the level the chunk belongs to: a note passes through all three steps, a
// stem through the last two, an event or pedal step through the last one only.
CLongChunkAssociationAtom::CLongChunkAssociationAtom(CLongChunkData* data, CChunk* chunk)
    : m_nLongChunkID(data != nullptr ? data->GetID() : 0) {
  m_nDepth = 0;
  CScoreObject* object = chunk;
  if (object != nullptr && (object->GetType() == MakeTypeCode("note") || object->GetType() == MakeTypeCode("tnot"))) {
    SetChunk(PATH_SUBSUBCHUNK, object);
    m_nDepth = 3;
    object = static_cast<CNoteBaseChunk*>(object)->GetParent();
  }
  if (object != nullptr && CDurationChunk::IsDurationType(object->GetType())) {
    SetChunk(PATH_SUBCHUNK, object);
    // Depth is written only while it is still 0, so the deepest level wins: a note has set 3
    // already and keeps it here and below.
    if (m_nDepth == 0) m_nDepth = 2;
    object = static_cast<CDurationChunk*>(object)->GetVerticalEvent();
  }
  if (object != nullptr) {
    auto* measureChunk = dynamic_cast<CMeasureChunk*>(object);
    SetChunk(PATH_CHUNK, object);
    if (m_nDepth == 0) m_nDepth = 1;
    if (measureChunk != nullptr) SetMeasure(measureChunk->GetMeasure(), m_IDs, m_Pointers);
  }
  m_bPointersValid = true;
}

CLongChunkAssociationAtom::CLongChunkAssociationAtom(const CLongChunkAssociationAtom& other)
    : CScoreAtomOperation(), m_nLongChunkID(other.m_nLongChunkID) {
  CopyPath(other.m_IDs);
  m_nDepth = other.m_nDepth;
  SetScore(other.GetScore());
}

CChunk* CLongChunkAssociationAtom::ChunkForKind(unsigned long type, void* const* pointers) {
  if (type == MakeTypeCode("bea-") || type == MakeTypeCode("tre-"))
    return static_cast<CChunk*>(static_cast<CScoreObject*>(pointers[PATH_SUBCHUNK]));
  if (type == MakeTypeCode("gli-") || type == MakeTypeCode("tie-"))
    return static_cast<CChunk*>(static_cast<CScoreObject*>(pointers[PATH_SUBSUBCHUNK]));
  if (type == MakeTypeCode("ped-")) return static_cast<CChunk*>(static_cast<CScoreObject*>(pointers[PATH_CHUNK]));
  return nullptr;
}

// The pointers must be ensured first, since both the staff and the bound chunk are read from them.
// Callers may use the two results only on true; on false chunk can be left unwritten.
bool CLongChunkAssociationAtom::Resolve(CLongChunkData*& data, CChunk*& chunk) {
  if (!EnsurePointers()) return false;
  CStaff* staff = GetStaffPtr();
  data = staff != nullptr ? staff->FindLongChunkByID(m_nLongChunkID) : nullptr;
  if (data == nullptr) return false;
  chunk = ChunkForKind(data->GetType(), m_Pointers);
  return chunk != nullptr;
}
