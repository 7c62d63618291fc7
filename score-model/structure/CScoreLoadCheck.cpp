#include "score-model/structure/CScoreLoadCheck.h"

#include <algorithm>
#include <cstdint>
#include <list>
#include <set>
#include <vector>

#include "score-model/elements/CArpeggioChunk.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CLongChunkData.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CLongChunkPiecedData.h"
#include "score-model/elements/CLongPedalChunkData.h"
#include "score-model/elements/CLongPedalStepChunk.h"
#include "score-model/elements/CSlurChunkData.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/elements/CTupletChunkData.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CJumpChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CScoreObjectList.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"

namespace {

bool PartIsWhole(CPart* part) {
  CSystemManager* grid = part != nullptr ? part->GetSystemManager() : nullptr;
  return grid != nullptr && grid->GetNumOfStaffs() > 0 && grid->GetNumOfSystems() > 0 && grid->IsConsistent();
}

// Sorts object addresses in ascending order: a radix sort by 16-bit digits,
// least significant first, skipping a digit that every address shares (the
// high ones mostly). A load checks tens of thousands of objects; this is a
// few linear passes where a comparison sort was the check's main cost.
void SortAddresses(std::vector<CScoreObject*>& objects) {
  const size_t n = objects.size();
  if (n < 2) return;
  std::vector<uintptr_t> keys(n), spare(n);
  for (size_t i = 0; i < n; ++i) keys[i] = reinterpret_cast<uintptr_t>(objects[i]);
  std::vector<size_t> counts(size_t{1} << 16);
  for (unsigned int shift = 0; shift < sizeof(uintptr_t) * 8; shift += 16) {
    std::fill(counts.begin(), counts.end(), 0);
    for (uintptr_t key : keys) ++counts[(key >> shift) & 0xFFFF];
    if (counts[(keys[0] >> shift) & 0xFFFF] == n) continue;  // one digit for all
    size_t start = 0;
    for (size_t& count : counts) {
      const size_t here = count;
      count = start;
      start += here;
    }
    for (uintptr_t key : keys) spare[counts[(key >> shift) & 0xFFFF]++] = key;
    keys.swap(spare);
  }
  for (size_t i = 0; i < n; ++i) objects[i] = reinterpret_cast<CScoreObject*>(keys[i]);
}

// Every object reached from the parts is in the batch, reached once, and
// every object of the batch is reached.
bool SameObjects(const CScoreObjectList& loaded, CScoreObjectList& reached) {
  // Sorted copies: the reached objects without a repeat must be exactly
  // the batch's distinct objects.
  std::vector<CScoreObject*> batch;
  batch.reserve(loaded.size());
  for (CScoreObject* object : loaded)
    if (object != nullptr) batch.push_back(object);
  SortAddresses(batch);
  batch.erase(std::unique(batch.begin(), batch.end()), batch.end());
  std::vector<CScoreObject*> seen(reached.begin(), reached.end());
  SortAddresses(seen);
  return std::adjacent_find(seen.begin(), seen.end()) == seen.end() && seen == batch;
}

}  // namespace

bool CScoreLoadCheck::IsWhole(const CScoreObjectList& loaded, CScore* score) {
  if (score == nullptr) return false;
  CScoreObjectList reached;
  reached.reserve(loaded.size());
  for (int i = 0; i < score->GetNumOfParts(); ++i) {
    CPart* part = score->GetPart(i);
    if (!PartIsWhole(part)) return false;
    part->AddToList(reached);
  }
  return SameObjects(loaded, reached);
}

bool CScoreLoadCheck::IsWhole(const CScoreObjectList& loaded, CPart* part) {
  if (!PartIsWhole(part)) return false;
  CScoreObjectList reached;
  reached.reserve(loaded.size());
  part->AddToList(reached);
  return SameObjects(loaded, reached);
}

void CScoreLoadCheck::FinishObjects(const CScoreObjectList& loaded) {
  for (CScoreObject* object : loaded)
    if (object != nullptr && object->GetType() != CStaff::kType) object->OnFinishLoading();
}

void CScoreLoadCheck::FinishStaves(const CScoreObjectList& loaded) {
  for (CScoreObject* object : loaded)
    if (object != nullptr && object->GetType() == CStaff::kType) object->OnFinishLoading();
}

void CScoreLoadCheck::Dispose(CScoreObjectList& loaded) {
  std::set<CScoreObject*> batch;
  for (CScoreObject* object : loaded)
    if (object != nullptr) batch.insert(object);
  // First every link between the objects is cut, so that no destructor
  // reaches another object of the batch.
  for (CScoreObject* object : batch) {
    unsigned long type = object->GetType();
    // The pieces a spanner built are no object of the batch: they leave
    // their measures' hands, so that the spanner destroys them itself.
    if (auto* pieced = dynamic_cast<CLongChunkPiecedData*>(object))
      for (CLongChunk* piece : pieced->GetPieces()) piece->SetMeasureDirect(nullptr);
    if (type == CPart::kType) {
      static_cast<CPart*>(object)->ReleaseForDisposal();
    } else if (type == CSystem::kType) {
      static_cast<CSystem*>(object)->ReleaseForDisposal();
    } else if (type == CMeasure::kType) {
      static_cast<CMeasure*>(object)->ReleaseForDisposal();
    } else if (type == CStaff::kType) {
      static_cast<CStaff*>(object)->ReleaseForDisposal();
    } else if (type == CBarlineChunk::kType) {
      static_cast<CBarlineChunk*>(object)->ReleaseForDisposal();
    } else if (type == CClefChunk::kType) {
      static_cast<CClefChunk*>(object)->ReleaseForDisposal();
    } else if (type == CKeySignatureChunk::kType) {
      static_cast<CKeySignatureChunk*>(object)->ReleaseForDisposal();
    } else if (type == CJumpChunk::kType) {
      static_cast<CJumpChunk*>(object)->DetachFromBarline();
    } else if (type == CVerticalEventChunk::kType) {
      static_cast<CVerticalEventChunk*>(object)->ReleaseForDisposal();
    } else if (CDurationChunk::IsDurationType(type)) {
      static_cast<CDurationChunk*>(object)->ReleaseForDisposal();
    } else if (type == CNoteChunk::kType) {
      static_cast<CNoteChunk*>(object)->ReleaseForDisposal();
    } else if (type == CBeamChunkData::kType) {
      static_cast<CBeamChunkData*>(object)->ReleaseForDisposal();
    } else if (type == CArpeggioChunk::kType) {
      static_cast<CArpeggioChunk*>(object)->ReleaseForDisposal();
    } else if (type == CSlurChunkData::kType) {
      static_cast<CSlurChunkData*>(object)->ReleaseForDisposal();
    } else if (type == CTieChunkData::kType) {
      static_cast<CTieChunkData*>(object)->ReleaseForDisposal();
    } else if (type == CTupletChunkData::kType) {
      static_cast<CTupletChunkData*>(object)->ReleaseForDisposal();
    } else if (type == CLongPedalChunkData::kType) {
      // Its steps are objects of the batch: it must not destroy them too.
      auto* pedal = static_cast<CLongPedalChunkData*>(object);
      const std::list<CLongPedalStepChunk*> steps = pedal->GetSteps();
      for (CLongPedalStepChunk* step : steps) pedal->DeassociateDirect(step);
    } else if (auto* marker = dynamic_cast<CLongChunkEnd*>(object)) {
      marker->SetLongChunkDataDirect(nullptr);
    }
  }
  // The spanners go first: a kind without a release of its own still names
  // its markers and staff, and lets go of them as it is destroyed, while
  // they live.
  std::vector<CScoreObject*> spanners, others;
  for (CScoreObject* object : batch)
    (CLongChunkData::IsLongChunkDataType(object->GetType()) ? spanners : others).push_back(object);
  for (CScoreObject* object : spanners) delete object;
  for (CScoreObject* object : others) delete object;
  loaded.clear();
}
