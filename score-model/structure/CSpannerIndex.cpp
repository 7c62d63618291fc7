#include "score-model/structure/CSpannerIndex.h"

#include <algorithm>
#include <atomic>
#include <climits>

#include "score-model/elements/CLongChunk.h"
#include "score-model/elements/CLongChunkData.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"

namespace {

// Moved on by every change of a bar's index or a measure's bar, in any score
// of the process (scores are built on recognition workers too).
std::atomic<std::uint64_t> g_BarGeneration{0};

// The reach of a spanner without one.
constexpr int kNoReach = INT_MIN;
// Reaches shorter than this many bars go into the buckets by first bar; a
// look-up reads the buckets of this many bars before its first bar.
constexpr int kShortReach = 16;
// No bucket is made past this bar (a bar index is the bar's place in its
// part; a larger one is held in the wide list).
constexpr int kLastBucketBar = 1 << 22;

// The bars of the spanner's first and last piece, lower first; false when it
// has no reach.
bool ReachOf(CLongChunkData* data, int& first, int& last) {
  CLongChunk* a = data->GetFirstMeasureAssociation();
  CLongChunk* b = data->GetLastMeasureAssociation();
  if (a == nullptr || b == nullptr) return false;
  CMeasure* from = a->GetMeasure();
  CMeasure* to = b->GetMeasure();
  if (from == nullptr || to == nullptr || from->GetSystem() == nullptr || to->GetSystem() == nullptr) return false;
  first = std::min(from->GetSystem()->GetIndex(), to->GetSystem()->GetIndex());
  last = std::max(from->GetSystem()->GetIndex(), to->GetSystem()->GetIndex());
  return true;
}

}  // namespace

void CSpannerIndex::NoteBarsChanged() { g_BarGeneration.fetch_add(1, std::memory_order_relaxed); }

CSpannerIndex::CSpannerIndex(const CStaff* staff) : m_pStaff(staff) { Rebuild(); }

CSpannerIndex::~CSpannerIndex() {
  for (auto& bucket : m_ByFirstBar)
    for (const Entry& entry : bucket) entry.data->m_pReachIndex = nullptr;
  for (const Entry& entry : m_Wide) entry.data->m_pReachIndex = nullptr;
  for (CLongChunkData* data : m_Changed) {
    data->m_pReachIndex = nullptr;
    data->m_bReachChanged = false;
  }
}

void CSpannerIndex::Rebuild() {
  // Every listed spanner is placed again; one listed by another index (a
  // spanner the staff's list holds twice over never is) is left to it.
  for (auto& bucket : m_ByFirstBar)
    for (const Entry& entry : bucket) entry.data->m_pReachIndex = nullptr;
  for (const Entry& entry : m_Wide) entry.data->m_pReachIndex = nullptr;
  for (CLongChunkData* data : m_Changed) {
    data->m_pReachIndex = nullptr;
    data->m_bReachChanged = false;
  }
  m_ByFirstBar.clear();
  m_Wide.clear();
  m_Changed.clear();
  m_nWithoutReach = 0;
  m_nNextOrder = 0;
  m_nBarGeneration = g_BarGeneration.load(std::memory_order_relaxed);
  for (CLongChunkData* data : m_pStaff->GetLongChunks()) {
    if (data->m_pReachIndex != nullptr) continue;
    data->m_pReachIndex = this;
    data->m_nReachOrder = m_nNextOrder++;
    data->m_bReachChanged = false;
    Place(data);
  }
}

void CSpannerIndex::Place(CLongChunkData* data) {
  int first = 0, last = 0;
  if (!ReachOf(data, first, last)) {
    first = kNoReach;
    last = kNoReach;
    ++m_nWithoutReach;
  }
  data->m_nReachFirst = first;
  data->m_nReachLast = last;
  if (first >= 0 && first <= kLastBucketBar && static_cast<long long>(last) - first < kShortReach) {
    if (static_cast<size_t>(first) >= m_ByFirstBar.size()) m_ByFirstBar.resize(static_cast<size_t>(first) + 1);
    auto& bucket = m_ByFirstBar[static_cast<size_t>(first)];
    data->m_nReachSlot = static_cast<int>(bucket.size());
    bucket.push_back({data, last});
  } else {
    data->m_nReachSlot = static_cast<int>(m_Wide.size());
    m_Wide.push_back({data, last});
  }
}

void CSpannerIndex::Unplace(CLongChunkData* data) {
  const int first = data->m_nReachFirst;
  const bool bucketed = first >= 0 && first <= kLastBucketBar &&
                        static_cast<long long>(data->m_nReachLast) - first < kShortReach;
  std::vector<Entry>& list = bucketed ? m_ByFirstBar[static_cast<size_t>(first)] : m_Wide;
  const auto slot = static_cast<size_t>(data->m_nReachSlot);
  if (slot + 1 != list.size()) {
    list[slot] = list.back();
    list[slot].data->m_nReachSlot = static_cast<int>(slot);
  }
  list.pop_back();
  if (first == kNoReach) --m_nWithoutReach;
  data->m_nReachSlot = -1;
}

void CSpannerIndex::Add(CLongChunkData* data) {
  if (data == nullptr || data->m_pReachIndex != nullptr) return;
  data->m_pReachIndex = this;
  data->m_nReachOrder = m_nNextOrder++;
  data->m_bReachChanged = true;
  data->m_nReachSlot = static_cast<int>(m_Changed.size());
  m_Changed.push_back(data);
}

void CSpannerIndex::Forget(CLongChunkData* data) {
  if (data == nullptr || data->m_pReachIndex != this) return;
  if (data->m_bReachChanged) {
    const auto slot = static_cast<size_t>(data->m_nReachSlot);
    if (slot + 1 != m_Changed.size()) {
      m_Changed[slot] = m_Changed.back();
      m_Changed[slot]->m_nReachSlot = static_cast<int>(slot);
    }
    m_Changed.pop_back();
    data->m_bReachChanged = false;
  } else {
    Unplace(data);
  }
  data->m_pReachIndex = nullptr;
  data->m_nReachSlot = -1;
}

void CSpannerIndex::MarkChanged(CLongChunkData* data) {
  if (data == nullptr || data->m_pReachIndex != this || data->m_bReachChanged) return;
  Unplace(data);
  data->m_bReachChanged = true;
  data->m_nReachSlot = static_cast<int>(m_Changed.size());
  m_Changed.push_back(data);
}

void CSpannerIndex::Refresh() {
  if (m_nBarGeneration != g_BarGeneration.load(std::memory_order_relaxed)) {
    Rebuild();
    return;
  }
  std::vector<CLongChunkData*> changed;
  changed.swap(m_Changed);
  for (CLongChunkData* data : changed) {
    data->m_bReachChanged = false;
    Place(data);
  }
}

std::vector<CLongChunkData*> CSpannerIndex::FindWithin(int firstBar, int lastBar) {
  Refresh();
  std::vector<CLongChunkData*> found;
  const long long from = std::max<long long>(0, static_cast<long long>(firstBar) - (kShortReach - 1));
  const long long to = std::min<long long>(lastBar, static_cast<long long>(m_ByFirstBar.size()) - 1);
  for (long long bar = from; bar <= to; ++bar)
    for (const Entry& entry : m_ByFirstBar[static_cast<size_t>(bar)])
      if (entry.last >= firstBar) found.push_back(entry.data);
  for (const Entry& entry : m_Wide) {
    const int first = entry.data->m_nReachFirst;
    if (first == kNoReach || (first <= lastBar && entry.last >= firstBar)) found.push_back(entry.data);
  }
  std::sort(found.begin(), found.end(),
            [](const CLongChunkData* a, const CLongChunkData* b) { return a->m_nReachOrder < b->m_nReachOrder; });
  return found;
}

bool CSpannerIndex::AnyWithoutReach() {
  Refresh();
  return m_nWithoutReach > 0;
}
