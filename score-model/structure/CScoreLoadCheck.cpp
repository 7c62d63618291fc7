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
#include "score-model/elements/CPedalChunk.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CJumpChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CRemovedObjectList.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CScoreObjectList.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"

namespace {

// How many objects ahead a walk over a load's batch asks for an object's
// first fields: enough for the fetches to overlap.
constexpr size_t kPrefetchAhead = 8;

// The largest part a file may hold: 1,000 staves (ossia staves included)
// and 100,000 bars, a multi-measure rest counting the bars it stands for.
// Layout sums the staves' distances down a page and the bars' widths along a
// line; with the bounds on each measure and bar these stay inside an int.
// Bar numbers, the MIDI bars of the rests and the conversion of rests into
// bars count the bars a rest stands for one by one.
const int kMaxLoadedStaves = 1000;
const int kMaxLoadedBars = 100000;

CScoreLoadCheck::Key KeyOf(const CScoreObject* object) {
  // A type code is four characters: it fits above the identifier.
  return object != nullptr ? static_cast<CScoreLoadCheck::Key>(object->GetType()) << 32 | object->GetID() : 0;
}

bool PartIsWhole(CPart* part) {
  CSystemManager* grid = part != nullptr ? part->GetSystemManager() : nullptr;
  if (grid == nullptr || grid->GetNumOfStaffs() <= 0 || grid->GetNumOfSystems() <= 0 ||
      grid->GetNumOfStaffs() > kMaxLoadedStaves || grid->GetNumOfSystems() > kMaxLoadedBars)
    return false;
  long long counted = 0;
  for (int i = 0; i < grid->GetNumOfSystems(); ++i) {
    const CSystem* bar = grid->GetSystemRef(static_cast<unsigned long>(i));
    const int rest = bar != nullptr ? bar->GetMultiRest() : 0;
    if (rest < 0) return false;
    counted += rest > 1 ? rest : 1;
  }
  return counted <= kMaxLoadedBars && grid->IsConsistent();
}

}  // namespace

void CScoreLoadCheck::Keys::NewPiece() {
  m_Pieces.push_back(std::make_unique_for_overwrite<Key[]>(kPiece));
  m_pNext = m_Pieces.back().get();
  m_pEnd = m_pNext + kPiece;
}

void CScoreLoadCheck::Keys::clear() {
  std::vector<std::unique_ptr<Key[]>>().swap(m_Pieces);
  m_pNext = m_pEnd = nullptr;
  m_nSize = 0;
}

// Every object reached from the parts is in the batch, reached once, and
// every object of the batch is reached. Each object of the batch is marked
// as such, and its mark is cleared when the parts reach it: one pass over
// each list instead of sorting both, and a batch that the parts reach whole
// is left without marks, with no walk over it to clear them. An object met
// a second time has no mark, as one outside the batch has. The parts list
// what they reach a bar or a staff at a time, each object's mark cleared as
// it is listed: a list of every object of a large score would take
// megabytes where its load needs the most memory. Whatever the answer, no
// mark is left.
namespace {
enum : BYTE { kUnmarked = 0, kInBatch = 1 };
}  // namespace

void CScoreLoadCheck::Unmark(const CScoreObjectList& loaded) {
  for (CScoreObject* object : loaded)
    if (object != nullptr) object->m_nLoadMark = kUnmarked;
}

bool CScoreLoadCheck::SameObjects(const CScoreObjectList& loaded, const std::vector<CPart*>& parts,
                                  const Marked* marked) {
  size_t distinct = marked != nullptr ? marked->distinct : 0;
  if (marked == nullptr) {
    for (CScoreObject* object : loaded) {
      if (object == nullptr || object->m_nLoadMark != kUnmarked) continue;
      object->m_nLoadMark = kInBatch;
      ++distinct;
    }
  }
  // An object outside the batch, or met a second time, ends the marking.
  size_t met = 0;
  bool stray = false;
  const auto reach = [&](CScoreObjectList& listed) {
    for (CScoreObject* object : listed) {
      if (stray || object == nullptr || object->m_nLoadMark != kInBatch) {
        stray = true;
        break;
      }
      object->m_nLoadMark = kUnmarked;
      ++met;
    }
    listed.clear();
  };
  CScoreObjectList listed;
  for (CPart* part : parts)
    if (!stray) part->AddToList(listed, reach);
  // Each object met was met once and every object of the batch was met:
  // none is marked any longer.
  const bool same = !stray && met == distinct;
  if (!same) Unmark(loaded);
  return same;
}

bool CScoreLoadCheck::IsWhole(const CScoreObjectList& loaded, CScore* score) {
  return IsWholeScore(loaded, score, nullptr);
}

bool CScoreLoadCheck::IsWhole(const CScoreObjectList& loaded, CScore* score, const Marked& marked) {
  return IsWholeScore(loaded, score, &marked);
}

bool CScoreLoadCheck::IsWholeScore(const CScoreObjectList& loaded, CScore* score, const Marked* marked) {
  std::vector<CPart*> parts;
  bool grids = score != nullptr;
  for (int i = 0; grids && i < score->GetNumOfParts(); ++i) {
    CPart* part = score->GetPart(i);
    grids = PartIsWhole(part);
    parts.push_back(part);
  }
  if (!grids) {
    // The batch's marks go with the answer, whoever set them.
    if (marked != nullptr) Unmark(loaded);
    return false;
  }
  return SameObjects(loaded, parts, marked);
}

bool CScoreLoadCheck::IsWhole(const CScoreObjectList& loaded, CPart* part) {
  if (!PartIsWhole(part)) return false;
  return SameObjects(loaded, {part}, nullptr);
}

unsigned long CScoreLoadCheck::s_nFinishWalk = 0;
unsigned long CScoreLoadCheck::s_nWalks = 0;

CScoreLoadCheck::WalkUnderWay::WalkUnderWay() { s_nFinishWalk = ++s_nWalks; }

CScoreLoadCheck::WalkUnderWay::~WalkUnderWay() { s_nFinishWalk = 0; }

std::vector<size_t> CScoreLoadCheck::FinishObjects(const CScoreObjectList& loaded) {
  const WalkUnderWay walk;
  // Every object is connected: the identifier lists have served, and their
  // memory goes before finishing makes what the object keeps. One pass: no
  // object finishing reads the lists of another (they are connection's), so
  // each lets go of its own just before it finishes, and a large score's
  // objects are visited once here instead of twice. The staves are noted on
  // the way: they finish last, and a walk over the batch to find them again
  // would read every object once more.
  std::vector<size_t> staves;
  for (size_t i = 0; i < loaded.size(); ++i) {
    CScoreObject* object = loaded[i];
    if (object == nullptr) continue;
    object->ReleaseLoadIDs();
    if (object->GetType() != CStaff::kType)
      object->OnFinishLoading();
    else
      staves.push_back(i);
  }
  return staves;
}

[[gnu::noinline]] std::vector<size_t> CScoreLoadCheck::FinishObjects(const CScoreObjectList& loaded,
                                                                     unsigned int firstID, Marked& marked,
                                                                     Keys& keys, Found& found) {
  // FinishObjects above, with the renumbering before each object's finish
  // and its key and the check's mark after it, while it is at hand. A
  // function of its own, never folded into the score's load, its one
  // caller: folded there, the walk took some three instructions an object
  // more.
  const WalkUnderWay walk;
  std::vector<size_t> staves;
  unsigned int id = firstID;
  keys.clear();
  found.notesOnOtherStaves = false;
  found.pedals = false;
  // No object's finish can reach the batch (it is the caller's alone): its
  // entries and size are read once, and the count of marked objects is
  // kept aside, where the finish of each object (a call the compiler cannot
  // see into) would otherwise have them read and written afresh each time.
  const size_t count = loaded.size();
  CScoreObject* const* const entries = loaded.data();
  size_t distinct = 0;
  for (size_t i = 0; i < count; ++i) {
    // The objects lie apart in memory: the next ones are asked for ahead.
    if (i + kPrefetchAhead < count) CScoreObject::Prefetch(entries[i + kPrefetchAhead]);
    CScoreObject* object = entries[i];
    if (object == nullptr) {
      keys.push_back(KeyOf(nullptr));
      continue;
    }
    object->SetID(id++);
    object->ReleaseLoadIDs();
    const unsigned long type = object->GetType();
    if (type != CStaff::kType)
      object->OnFinishLoading();
    else
      staves.push_back(i);
    if (type == CNoteChunk::kType) {
      const int staff = static_cast<const CNoteChunk*>(object)->GetStaffClass();
      if (staff == NOTE_CLASS_ABOVE || staff == NOTE_CLASS_BELOW) found.notesOnOtherStaves = true;
    } else if (type == CPedalChunk::kType || type == CLongPedalStepChunk::kType) {
      found.pedals = true;
    }
    // A load's batch holds each object once: its key is final here.
    keys.push_back(KeyOf(object));
    if (object->m_nLoadMark != kUnmarked) continue;
    object->m_nLoadMark = kInBatch;
    ++distinct;
  }
  marked.distinct = distinct;
  return staves;
}

void CScoreLoadCheck::RemoveInvalidObjects(CScoreObjectList& loaded) {
  // Identifiers are unique in a renumbered batch: an object is known by its
  // identifier and type, which stay meaningful once it is gone. Both in one
  // word: the keys of a large score's objects are held at once, where its
  // load needs the most memory.
  Keys keys;
  for (CScoreObject* object : loaded) keys.push_back(KeyOf(object));
  RemoveInvalidObjects(loaded, keys);
}

void CScoreLoadCheck::RemoveInvalidObjects(CScoreObjectList& loaded, const Keys& keys) {
  const auto key = [](unsigned int id, unsigned long type) { return static_cast<Key>(type) << 32 | id; };
  // Keys that do not match the batch (none from FinishObjects) are made
  // afresh, before any object goes.
  if (keys.size() != loaded.size()) {
    RemoveInvalidObjects(loaded);
    return;
  }
  CRemovedObjectList removed;
  // Until the first object goes or reports one gone (in nearly every load
  // none does) no entry changes and nothing is looked up: each object is
  // only asked, and no key is read. No object asked can change the batch
  // (it is the caller's alone), so its entries and size are read once.
  const size_t count = loaded.size();
  CScoreObject* const* const entries = loaded.data();
  size_t i = 0;
  bool went = false;
  for (; i < count; ++i) {
    // Most objects answer at once: the walk waits mostly for each object's
    // class, which is asked for some objects ahead.
    if (i + kPrefetchAhead < count) CScoreObject::Prefetch(entries[i + kPrefetchAhead]);
    CScoreObject* const object = entries[i];
    if (object == nullptr) continue;
    went = object->RemoveSelfIfInvalid(&removed);
    if (went || !removed.empty()) break;
  }
  if (i == count) return;
  // From the first object that went or reported one gone, each entry is
  // known by its key: an object that went, and every object reported gone,
  // is asked nothing more, and its entry becomes null.
  std::set<Key> gone;
  const auto settle = [&](size_t entry, bool answer) {
    const Key own = keys[entry];
    if (answer) gone.insert(own);
    // A type past four characters names no object of the batch.
    for (const CRemovedObject& object : removed)
      if (object.m_nType <= 0xFFFFFFFFu) gone.insert(key(object.m_nID, object.m_nType));
    removed.clear();
    if (gone.count(own) != 0) loaded[entry] = nullptr;
  };
  settle(i, went);
  for (++i; i < count; ++i) {
    // (An object ahead may be gone with an earlier removal: a prefetch reads
    // nothing and never faults, and the entry is passed over below.)
    if (i + kPrefetchAhead < count) CScoreObject::Prefetch(loaded[i + kPrefetchAhead]);
    if (loaded[i] == nullptr) continue;
    if (gone.count(keys[i]) != 0) {
      loaded[i] = nullptr;
      continue;
    }
    settle(i, loaded[i]->RemoveSelfIfInvalid(&removed));
  }
  // Entries before the one whose removal took them along (none when
  // nothing went, as in nearly every load).
  if (gone.empty()) return;
  for (size_t entry = 0; entry < count; ++entry)
    if (loaded[entry] != nullptr && gone.count(keys[entry]) != 0) loaded[entry] = nullptr;
}

void CScoreLoadCheck::FinishStaves(const CScoreObjectList& loaded) {
  // FinishObjects has set up every measure's time positions.
  for (CScoreObject* object : loaded)
    if (object != nullptr && object->GetType() == CStaff::kType) static_cast<CStaff*>(object)->FinishLoading(true);
}

void CScoreLoadCheck::FinishStaves(const CScoreObjectList& loaded, const std::vector<size_t>& staves,
                                   const Found& found) {
  for (size_t place : staves) {
    CScoreObject* object = place < loaded.size() ? loaded[place] : nullptr;
    if (object != nullptr && object->GetType() == CStaff::kType)
      static_cast<CStaff*>(object)->FinishLoading(true, found.notesOnOtherStaves, found.pedals);
  }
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
    if (auto* pieced = dynamic_cast<CLongChunkPiecedData*>(object)) {
      for (CLongChunk* piece : pieced->GetPieces()) piece->SetMeasureDirect(nullptr);
      pieced->NoteReachChanged();
    }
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
