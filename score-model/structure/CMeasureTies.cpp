// CMeasure: the measures a tie joins to this one, and the order of measures
// by bar.
#include <algorithm>

#include "score-model/elements/CLongChunk.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"

namespace {

long BarOf(const CMeasure* measure) {
  return measure != nullptr && measure->GetSystem() != nullptr ? static_cast<long>(measure->GetSystem()->GetPosition())
                                                               : -1;
}

// The bar of the measure holding a tie's first or last piece; -1 without.
long TieEndBar(CTieChunkData* tie, bool last) {
  if (tie == nullptr) return -1;
  CLongChunk* piece = last ? tie->GetLastMeasureAssociation() : tie->GetFirstMeasureAssociation();
  return piece != nullptr ? BarOf(piece->GetMeasure()) : -1;
}

}  // namespace

CMeasure* CMeasure::GetNextTiedMeasure() const {
  const long own = BarOf(this);
  long furthest = own;
  for (CMeasureChunk* chunk = GetFirstChunk(CTieChunkData::kPieceType); chunk != nullptr;
       chunk = GetNextChunk(chunk, CTieChunkData::kPieceType))
    furthest = std::max(furthest, TieEndBar(static_cast<CTieChunk*>(chunk)->GetTie(), true));
  if (furthest == own || m_pStaff == nullptr) return nullptr;
  return m_pStaff->GetMeasure(static_cast<int>(furthest));
}

CMeasure* CMeasure::GetPrevTiedMeasure() const {
  const long own = BarOf(this);
  long earliest = own;
  for (CMeasureChunk* chunk = GetFirstChunk(CTieChunkData::kPieceType); chunk != nullptr;
       chunk = GetNextChunk(chunk, CTieChunkData::kPieceType)) {
    const long bar = TieEndBar(static_cast<CTieChunk*>(chunk)->GetTie(), false);
    if (bar >= 0) earliest = std::min(earliest, bar);
  }
  if (earliest == own || m_pStaff == nullptr) return nullptr;
  return m_pStaff->GetMeasure(static_cast<int>(earliest));
}

void CMeasure::GetTiedRegion(CMeasure*& first, CMeasure*& last) {
  // Each step moves to a strictly earlier (or later) bar, so both walks end.
  // The step count is bounded by the staff's measures all the same.
  const int limit = m_pStaff != nullptr ? m_pStaff->GetNumOfMeasures() : 0;
  first = this;
  for (int i = 0; i < limit; ++i) {
    CMeasure* previous = first->GetPrevTiedMeasure();
    if (previous == nullptr) break;
    first = previous;
  }
  last = this;
  for (int i = 0; i < limit; ++i) {
    CMeasure* next = last->GetNextTiedMeasure();
    if (next == nullptr) break;
    last = next;
  }
}

bool CMeasureSorter::operator()(const CMeasure* a, const CMeasure* b) const { return BarOf(a) < BarOf(b); }
