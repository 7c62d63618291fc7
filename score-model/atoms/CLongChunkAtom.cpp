#include "score-model/atoms/CLongChunkAtom.h"

#include "score-model/elements/CLongChunkData.h"
#include "score-model/structure/CStaff.h"

void CLongChunkAtom::SetLongChunkPath(CLongChunkData* data) {
  m_nDepth = 0;
  SetStaff(data != nullptr ? data->GetStaff() : nullptr, m_IDs, m_Pointers);
  SetChunk(PATH_CHUNK, data);
}

void CLongChunkAtom::CopyTargetOf(const CScoreAtomOperation& other) {
  for (int level = 0; level < PATH_LEVELS; ++level) m_IDs[level] = other.GetPathID(level);
  m_nDepth = 0;
  SetScore(other.GetScore());
}

CLongChunkData* CLongChunkAtom::ResolveLongChunk() {
  if (!EnsurePointers()) return nullptr;
  CStaff* staff = GetStaffPtr();
  if (staff == nullptr) {
    // A spanner not yet on a staff is served by the pointer taken at
    // construction, while it is trusted.
    return ArePointersValid() ? static_cast<CLongChunkData*>(GetObjectPtr(PATH_CHUNK)) : nullptr;
  }
  return staff->FindLongChunkByID(m_IDs[PATH_CHUNK]);
}
