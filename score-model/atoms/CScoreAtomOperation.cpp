/*
 * Keeps the identifiers that lead from a part down to a chunk and turns them back into live
 * objects when an atom runs. The Set members fill identifiers and cached pointers together;
 * EnsurePointers uses the cache while its flag is set and otherwise walks the path from the score
 * with FindPointers. The score has to be set before such a walk can succeed. MarkChangedBars walks
 * the path into a scratch array, so reporting a change leaves the cache untouched.
 */
#include "score-model/atoms/CScoreAtomOperation.h"

#include <cstdint>

#include "operations/CScoreOperator.h"
#include "operations/IScoreDocument.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CChunk.h"
#include "score-model/elements/CJumpChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"

CScoreAtomOperation::CScoreAtomOperation()
    : m_IDs{}, m_Pointers{}, m_bPointersValid(false), m_pScore(nullptr), m_nDepth(0) {}

CScoreAtomOperation::CScoreAtomOperation(const CString& name)
    : CAtomOperation(name), m_IDs{}, m_Pointers{}, m_bPointersValid(false), m_pScore(nullptr), m_nDepth(0) {}

CScoreAtomOperation::CScoreAtomOperation(const unsigned int& nameId)
    : CAtomOperation(nameId), m_IDs{}, m_Pointers{}, m_bPointersValid(false), m_pScore(nullptr), m_nDepth(0) {}

// Compares the array's address: filling a second path held elsewhere must not make the atom's own
// cache count as resolved.
void CScoreAtomOperation::MarkValidIfOwn(void** pointers) {
  if (pointers == m_Pointers) m_bPointersValid = true;
}

void CScoreAtomOperation::SetPart(CPart* part, unsigned int* ids, void** pointers) {
  ids[PATH_PART] = part != nullptr ? part->GetID() : 0;
  pointers[PATH_PART] = part;
  MarkValidIfOwn(pointers);
}

void CScoreAtomOperation::SetSystem(CSystem* system, unsigned int* ids, void** pointers, bool part) {
  ids[PATH_SYSTEM] = system != nullptr ? system->GetID() : 0;
  pointers[PATH_SYSTEM] = system;
  if (part) SetPart(system != nullptr ? system->GetPart() : nullptr, ids, pointers);
}

void CScoreAtomOperation::SetStaff(CStaff* staff, unsigned int* ids, void** pointers) {
  ids[PATH_STAFF] = staff != nullptr ? staff->GetID() : 0;
  pointers[PATH_STAFF] = staff;
  SetPart(staff != nullptr ? staff->GetPart() : nullptr, ids, pointers);
}

void CScoreAtomOperation::SetMeasure(CMeasure* measure, unsigned int* ids, void** pointers) {
  ids[PATH_MEASURE] = measure != nullptr ? measure->GetID() : 0;
  pointers[PATH_MEASURE] = measure;
  // SetStaff ends in SetPart, which raises the flag when the atom's own cache is filled, so the
  // earlier state is saved here.
  bool wasValid = m_bPointersValid;
  SetStaff(measure != nullptr ? measure->GetStaff() : nullptr, ids, pointers);
  // The staff has already supplied the part; passing true would let a null system overwrite it
  // with 0.
  SetSystem(measure != nullptr ? measure->GetSystem() : nullptr, ids, pointers, false);
  m_bPointersValid = wasValid;  // filling a measure leaves the flag alone
}

void CScoreAtomOperation::SetChunk(int level, CScoreObject* object) {
  if (level < PATH_CHUNK || level > PATH_SUBSUBCHUNK) return;
  m_IDs[level] = object != nullptr ? object->GetID() : 0;
  m_Pointers[level] = object;
}

bool CScoreAtomOperation::FindPointers(CScore* score, unsigned int* ids, void** pointers) {
  if (score == nullptr) return false;
  // A path without part succeeds with nothing looked up, so callers must still test the pointer
  // they need.
  if (ids[PATH_PART] == 0) return true;
  CPart* part = score->FindPartByID(ids[PATH_PART]);
  pointers[PATH_PART] = part;
  if (part == nullptr) return false;
  CStaff* staff = nullptr;
  if (ids[PATH_STAFF] != 0) staff = part->FindStaffByID(ids[PATH_STAFF]);
  pointers[PATH_STAFF] = staff;
  CSystem* system = nullptr;
  if (ids[PATH_SYSTEM] != 0) {
    system = part->FindSystemByID(ids[PATH_SYSTEM]);
    pointers[PATH_SYSTEM] = system;
    if (system == nullptr) return false;
  }
  if (ids[PATH_STAFF] != 0 && staff == nullptr) return false;
  if (ids[PATH_MEASURE] == 0) return true;
  CMeasure* measure = nullptr;
  // The system is searched first and the staff serves only a path without system; with neither,
  // the measure stays null and the walk fails.
  if (system != nullptr) {
    measure = system->FindMeasureByID(ids[PATH_MEASURE]);
  } else if (staff != nullptr) {
    measure = staff->FindMeasureByID(ids[PATH_MEASURE]);
  }
  pointers[PATH_MEASURE] = measure;
  if (measure == nullptr) return false;
  // Depth 0 stops here even when a chunk identifier is set, as barline atoms set one but are
  // resolved through the part.
  if (ids[PATH_CHUNK] == 0 || m_nDepth == 0) return true;
  CChunk* chunk = measure->FindChunkByID(ids[PATH_CHUNK]);
  // The slot is a void pointer read back as CScoreObject, so exactly that type has to be stored.
  pointers[PATH_CHUNK] = static_cast<CScoreObject*>(chunk);
  if (chunk == nullptr) return false;
  // Depth 2 admits level 5 (5 - 3 = 2) but not level 6; depth 3 admits both.
  for (int level = PATH_SUBCHUNK; level <= PATH_SUBSUBCHUNK && level - PATH_MEASURE <= m_nDepth; ++level) {
    if (ids[level] == 0) return true;
    chunk = chunk->FindSubChunkByID(ids[level]);
    pointers[level] = static_cast<CScoreObject*>(chunk);
    if (chunk == nullptr) return false;
  }
  return true;
}

void CScoreAtomOperation::RemovePointers() {
  for (void*& pointer : m_Pointers) pointer = nullptr;
  m_bPointersValid = false;
}

void CScoreAtomOperation::InvalidatePointers() { m_bPointersValid = false; }

void CScoreAtomOperation::SetDocument(IScoreDocument* document) {
  m_pScore = document != nullptr ? document->GetScore() : nullptr;
}

bool CScoreAtomOperation::IsTheSameKind(CAtomOperation* other) {
  if (!CAtomOperation::IsTheSameKind(other)) return false;
  auto* score = dynamic_cast<CScoreAtomOperation*>(other);
  if (score == nullptr) return false;
  for (int level = 0; level < PATH_LEVELS; ++level) {
    if (m_IDs[level] != score->m_IDs[level]) return false;
  }
  return true;
}

size_t CScoreAtomOperation::GetJoinKey() const {
  // Atoms join only along equal paths (IsTheSameKind): the path's
  // identifiers spread the atoms of a group over many keys.
  uint64_t key = GetJoinKind();
  // Unsigned overflow wraps, and the running product makes an identifier count differently at each
  // level. Unequal paths can still share a key, so a key match alone does not prove equal paths.
  for (int level = 0; level < PATH_LEVELS; ++level) key = key * 0x9E3779B97F4A7C15ull + m_IDs[level];
  return static_cast<size_t>(key ^ (key >> 32));
}

bool CScoreAtomOperation::EnsurePointers() {
  if (!m_bPointersValid) m_bPointersValid = FindPointers(m_pScore, m_IDs, m_Pointers);
  return m_bPointersValid;
}

void CScoreAtomOperation::CopyPath(const unsigned int* ids) {
  for (int level = 0; level < PATH_LEVELS; ++level) m_IDs[level] = ids[level];
}

bool CScoreAtomOperation::ExecuteThrough(CScoreOperator* op, CAtomOperation* atom) {
  if (op != nullptr && op->ExecuteAtom(atom)) return true;
  delete atom;
  return false;
}

void CScoreAtomOperation::MarkChangedBars() { MarkChangedBar(m_IDs); }

void CScoreAtomOperation::MarkChangedBar(const unsigned int* ids) {
  // Zeroed chunk levels make the walk end at the measure whatever the depth.
  unsigned int path[PATH_LEVELS] = {ids[PATH_PART], ids[PATH_SYSTEM], ids[PATH_STAFF], ids[PATH_MEASURE], 0, 0, 0};
  void* pointers[PATH_LEVELS] = {};
  // FindPointers also returns true for a path without part, leaving the measure null, hence the
  // separate test.
  if (path[PATH_MEASURE] != 0 && FindPointers(m_pScore, path, pointers) && pointers[PATH_MEASURE] != nullptr) {
    static_cast<CMeasure*>(pointers[PATH_MEASURE])->VoicesChanged();
    NoteChangedMeasure(pointers[PATH_MEASURE]);
  } else
    CountChangeAnywhere();
}

bool CScoreAtomOperation::Records(const CScoreOperator* op) {
  return op != nullptr && op->GetUndoManager() != nullptr;
}

void CScoreAtomOperation::SetBarline(CBarlineChunk* barline) {
  // The opened bar decides the part, then the closed one; a barline with neither falls back on its
  // own part.
  CSystem* bar = barline->GetOpenedSystem() != nullptr ? barline->GetOpenedSystem() : barline->GetClosedSystem();
  SetPart(bar != nullptr ? bar->GetPart() : barline->GetPart(), m_IDs, m_Pointers);
  SetChunk(PATH_CHUNK, barline);
}

void CScoreAtomOperation::SetJump(CJumpChunk* jump) {
  CBarlineChunk* barline = jump->GetBarline();
  SetPart(barline != nullptr ? barline->GetPart() : nullptr, m_IDs, m_Pointers);
  SetChunk(PATH_CHUNK, barline);
  SetChunk(PATH_SUBCHUNK, jump);
}

CBarlineChunk* CScoreAtomOperation::FindBarline() {
  if (!EnsurePointers() || GetPartPtr() == nullptr) return nullptr;
  // At depth 0 FindPointers does not refresh the chunk slot, so the barline is looked up by
  // identifier and the cached address is not read.
  return GetPartPtr()->FindBarlineByID(m_IDs[PATH_CHUNK]);
}

CJumpChunk* CScoreAtomOperation::FindJump() {
  CBarlineChunk* barline = FindBarline();
  return barline != nullptr ? barline->GetJumpById(m_IDs[PATH_SUBCHUNK]) : nullptr;
}
