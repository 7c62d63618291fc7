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
  for (const Listed& listed : m_Listed) listed.data->m_pReachIndex = nullptr;
}

CSpannerIndex::Listed& CSpannerIndex::ListedOf(const CLongChunkData* data) { return m_Listed[data->m_nReachEntry]; }

void CSpannerIndex::Rebuild() {
  // Every listed spanner is placed again; one listed by another index (a
  // spanner the staff's list holds twice over never is) is left to it.
  for (const Listed& listed : m_Listed) listed.data->m_pReachIndex = nullptr;
  m_Listed.clear();
  m_ByFirstBar.clear();
  m_Wide.clear();
  m_Changed.clear();
  m_nWithoutReach = 0;
  m_nNextOrder = 0;
  m_nBarGeneration = g_BarGeneration.load(std::memory_order_relaxed);
  m_Listed.reserve(m_pStaff->GetLongChunks().size());
  for (CLongChunkData* data : m_pStaff->GetLongChunks()) {
    if (data->m_pReachIndex != nullptr) continue;
    data->m_pReachIndex = this;
    data->m_nReachEntry = static_cast<std::uint32_t>(m_Listed.size());
    m_Listed.push_back({data, m_nNextOrder++, 0, 0, -1, false});
    Place(data);
  }
}

void CSpannerIndex::Place(CLongChunkData* data) {
  Listed& listed = ListedOf(data);
  int first = 0, last = 0;
  if (!ReachOf(data, first, last)) {
    first = kNoReach;
    last = kNoReach;
    ++m_nWithoutReach;
  }
  listed.first = first;
  listed.last = last;
  if (first >= 0 && first <= kLastBucketBar && static_cast<long long>(last) - first < kShortReach) {
    if (static_cast<size_t>(first) >= m_ByFirstBar.size()) m_ByFirstBar.resize(static_cast<size_t>(first) + 1);
    auto& bucket = m_ByFirstBar[static_cast<size_t>(first)];
    listed.slot = static_cast<int>(bucket.size());
    bucket.push_back({data, first, last});
  } else {
    listed.slot = static_cast<int>(m_Wide.size());
    m_Wide.push_back({data, first, last});
  }
}

void CSpannerIndex::Unplace(CLongChunkData* data) {
  Listed& listed = ListedOf(data);
  const int first = listed.first;
  const bool bucketed = first >= 0 && first <= kLastBucketBar &&
                        static_cast<long long>(listed.last) - first < kShortReach;
  std::vector<Entry>& list = bucketed ? m_ByFirstBar[static_cast<size_t>(first)] : m_Wide;
  const auto slot = static_cast<size_t>(listed.slot);
  if (slot + 1 != list.size()) {
    list[slot] = list.back();
    ListedOf(list[slot].data).slot = static_cast<int>(slot);
  }
  list.pop_back();
  if (first == kNoReach) --m_nWithoutReach;
  listed.slot = -1;
}

void CSpannerIndex::Add(CLongChunkData* data) {
  if (data == nullptr || data->m_pReachIndex != nullptr) return;
  data->m_pReachIndex = this;
  data->m_nReachEntry = static_cast<std::uint32_t>(m_Listed.size());
  m_Listed.push_back({data, m_nNextOrder++, 0, 0, static_cast<int>(m_Changed.size()), true});
  m_Changed.push_back(data);
}

void CSpannerIndex::Forget(CLongChunkData* data) {
  if (data == nullptr || data->m_pReachIndex != this) return;
  Listed& listed = ListedOf(data);
  if (listed.changed) {
    const auto slot = static_cast<size_t>(listed.slot);
    if (slot + 1 != m_Changed.size()) {
      m_Changed[slot] = m_Changed.back();
      ListedOf(m_Changed[slot]).slot = static_cast<int>(slot);
    }
    m_Changed.pop_back();
  } else {
    Unplace(data);
  }
  // The last entry takes the forgotten one's number.
  const std::uint32_t entry = data->m_nReachEntry;
  if (static_cast<size_t>(entry) + 1 != m_Listed.size()) {
    m_Listed[entry] = m_Listed.back();
    m_Listed[entry].data->m_nReachEntry = entry;
  }
  m_Listed.pop_back();
  data->m_pReachIndex = nullptr;
  data->m_nReachEntry = 0;
}

void CSpannerIndex::MarkChanged(CLongChunkData* data) {
  if (data == nullptr || data->m_pReachIndex != this || ListedOf(data).changed) return;
  Unplace(data);
  Listed& listed = ListedOf(data);
  listed.changed = true;
  listed.slot = static_cast<int>(m_Changed.size());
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
    ListedOf(data).changed = false;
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
  for (const Entry& entry : m_Wide)
    if (entry.first == kNoReach || (entry.first <= lastBar && entry.last >= firstBar)) found.push_back(entry.data);
  std::sort(found.begin(), found.end(), [this](const CLongChunkData* a, const CLongChunkData* b) {
    return m_Listed[a->m_nReachEntry].order < m_Listed[b->m_nReachEntry].order;
  });
  return found;
}

bool CSpannerIndex::AnyWithoutReach() {
  Refresh();
  return m_nWithoutReach > 0;
}
