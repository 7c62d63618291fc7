#include "midi/model/CMidiEventStorage.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define EVENT_STORAGE_POISON(address, bytes) ASAN_POISON_MEMORY_REGION(address, bytes)
#define EVENT_STORAGE_UNPOISON(address, bytes) ASAN_UNPOISON_MEMORY_REGION(address, bytes)
#else
#define EVENT_STORAGE_POISON(address, bytes) ((void)(address), (void)(bytes))
#define EVENT_STORAGE_UNPOISON(address, bytes) ((void)(address), (void)(bytes))
#endif

// The head of a block, at its start (outside the file's unnamed namespace,
// since the lanes of CRun hold it).
struct CMidiEventBlockHead {
  // kFilling while a lane fills the block, plus the events made in it
  // (added when the lane lets the block go), less the events deleted.
  std::atomic<long> m_nCount;
  void* m_pAllocation;
  std::size_t m_nBytes;
};

namespace {

using BlockHead = CMidiEventBlockHead;

// An event's size as a block takes it (see CMidiEventStorage::kGrain).
constexpr std::size_t kGrain = 8;
constexpr std::size_t kAlign = 16;
std::size_t RoundedSize(std::size_t size) { return (size + kGrain - 1) & ~(kGrain - 1); }
// The allocation of a lane's first block, and the most a block's grows to
// (each next block of a lane is twice the last): a small file's read takes
// little, a long one's blocks stay among the allocator's medium sizes,
// which it packs together in its large pages (larger ones it keeps apart,
// each in pages of its own: the memory a read takes would double).
constexpr std::size_t kFirstBlockBytes = 16 * 1024;
constexpr std::size_t kLastBlockBytes = 128 * 1024;
// Where a block's events begin: after its head, on a line of their own.
constexpr std::size_t kHeadBytes = 64;

// A block's count while a lane still fills it: far above any number of
// events a block holds, so that events deleted meanwhile cannot bring it
// to zero.
constexpr long kFilling = 1L << 40;


// Which block each page of memory belongs to, so that the deletion of an
// event finds its block, and tells an event of a block from one of the
// allocator's, from its address alone. A block covers whole pages (its
// allocation has a page to spare for that), so that no page holds both.
// Two levels: a root entry for each 256 MiB of the address space names a
// leaf, made when first needed and kept; a leaf's entry for each page holds
// the page number of the block's head (0 where no block is). A page number
// is no address, so the leak checker still sees a block whose events were
// never deleted as leaked. A leaf's memory comes zeroed from the allocator
// (which takes fresh pages from the system already zeroed, so most of the
// leaf, whose pages no block covers, is never touched) and its entries are
// read and written as atomics in place.
constexpr int kPageShift = 12;
constexpr std::size_t kPageBytes = std::size_t{1} << kPageShift;
constexpr int kAddressBits = 47;
constexpr int kLeafBits = 16;
constexpr std::size_t kRoots = std::size_t{1} << (kAddressBits - kPageShift - kLeafBits);
struct Leaf {
  std::uintptr_t m_Pages[std::size_t{1} << kLeafBits];
};
static_assert(alignof(std::uintptr_t) >= std::atomic_ref<std::uintptr_t>::required_alignment);
std::atomic<Leaf*> g_Roots[kRoots];
std::mutex g_LeafMutex;
std::atomic<long> g_nLiveBlocks{0};
std::atomic<long> g_nDroppedWhole{0};

std::uintptr_t* PageEntry(std::uintptr_t page, bool make) {
  const std::uintptr_t root = page >> kLeafBits;
  if (root >= kRoots) return nullptr;
  Leaf* leaf = g_Roots[root].load(std::memory_order_acquire);
  if (leaf == nullptr) {
    if (!make) return nullptr;
    std::lock_guard<std::mutex> lock(g_LeafMutex);
    leaf = g_Roots[root].load(std::memory_order_relaxed);
    if (leaf == nullptr) {
      leaf = static_cast<Leaf*>(std::calloc(1, sizeof(Leaf)));
      if (leaf == nullptr) return nullptr;
      g_Roots[root].store(leaf, std::memory_order_release);
    }
  }
  return &leaf->m_Pages[page & ((std::uintptr_t{1} << kLeafBits) - 1)];
}

BlockHead* BlockOf(const void* memory) {
  const std::uintptr_t page = reinterpret_cast<std::uintptr_t>(memory) >> kPageShift;
  std::uintptr_t* entry = PageEntry(page, false);
  if (entry == nullptr) return nullptr;
  const std::uintptr_t head = std::atomic_ref<std::uintptr_t>(*entry).load(std::memory_order_acquire);
  return head == 0 ? nullptr : reinterpret_cast<BlockHead*>(head << kPageShift);
}

void MarkPages(char* start, std::size_t bytes, std::uintptr_t value) {
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(start) >> kPageShift;
  for (std::uintptr_t page = first; page < first + bytes / kPageBytes; ++page)
    std::atomic_ref<std::uintptr_t>(*PageEntry(page, true)).store(value, std::memory_order_release);
}

// Whether every page of [start, start + bytes) can be marked.
bool CanMarkPages(char* start, std::size_t bytes) {
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(start) >> kPageShift;
  const std::uintptr_t last = first + bytes / kPageBytes - 1;
  for (std::uintptr_t page = first; page <= last; page += std::uintptr_t{1} << kLeafBits)
    if (PageEntry(page, true) == nullptr) return false;
  return PageEntry(last, true) != nullptr;
}

// A new block, filled by a lane: the whole pages of an allocation of
// `allocated` bytes; null when there is no memory for it (the events then
// come from the allocator).
BlockHead* NewBlock(std::size_t allocated) {
  void* allocation = ::operator new(allocated, std::nothrow);
  if (allocation == nullptr) return nullptr;
  const std::uintptr_t raw = reinterpret_cast<std::uintptr_t>(allocation);
  const std::uintptr_t first = (raw + kPageBytes - 1) & ~(kPageBytes - 1);
  const std::uintptr_t last = (raw + allocated) & ~(kPageBytes - 1);
  char* start = reinterpret_cast<char*>(first);
  const std::size_t bytes = last > first ? last - first : 0;
  if (bytes <= kHeadBytes || !CanMarkPages(start, bytes)) {
    ::operator delete(allocation);
    return nullptr;
  }
  auto* head = new (start) BlockHead{{kFilling}, allocation, bytes};
  MarkPages(start, bytes, reinterpret_cast<std::uintptr_t>(start) >> kPageShift);
  EVENT_STORAGE_POISON(start + kHeadBytes, bytes - kHeadBytes);
  g_nLiveBlocks.fetch_add(1, std::memory_order_relaxed);
  return head;
}

// The block's last event was deleted and no lane fills it.
void DropBlock(BlockHead* head) {
  char* start = reinterpret_cast<char*>(head);
  const std::size_t bytes = head->m_nBytes;
  void* allocation = head->m_pAllocation;
  MarkPages(start, bytes, 0);
  EVENT_STORAGE_UNPOISON(start + kHeadBytes, bytes - kHeadBytes);
  head->~BlockHead();
  ::operator delete(allocation);
  g_nLiveBlocks.fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace

// A lane: its cursor (which Allocate steps inline) and its chain of blocks.
struct CMidiEventStorage::CRun::Lane : CMidiEventStorage::LaneCursor {
  static_assert(CMidiEventStorage::kGrain == kGrain && CMidiEventStorage::kAlign == kAlign);

  CHeldBlocks* m_pHolder = nullptr;
  CMidiEventBlockHead* m_pHead = nullptr;
  std::size_t m_nNextBytes = kFirstBlockBytes;

  // The holder's count, which keeps a new block alive after its last event
  // went, until the holder lets it go. Out of the making of each event.
  [[gnu::noinline]] static void Hold(CHeldBlocks* holder, CMidiEventBlockHead* head) {
    head->m_nCount.fetch_add(1, std::memory_order_relaxed);
    holder->m_Blocks.push_back(head);
  }

  // The events made in the block hold it from now on.
  void LetBlockGo() {
    if (m_pHead == nullptr) return;
    const long change = m_nMade - kFilling;
    if (m_pHead->m_nCount.fetch_add(change, std::memory_order_acq_rel) + change == 0) DropBlock(m_pHead);
    m_pHead = nullptr;
    m_nNext = m_nEnd = 0;
    m_nMade = 0;
  }

  // Room for bytes (a multiple of kGrain), on 16 bytes when they are a
  // multiple of 16 (a block's events begin on 16), or null. Allocate takes
  // the room a block has inline, as this does.
  void* Take(std::size_t bytes) {
    std::uintptr_t next = m_nNext;
    // Every size is a multiple of 8 and a block's events begin on 16: the
    // next free byte is 8 short of 16 bytes at most.
    if (bytes % kAlign == 0) next += next % kAlign;
    if (next + bytes > m_nEnd) {
      // An event that might not fit a block's whole pages comes from the
      // allocator.
      if (bytes > kLastBlockBytes - kPageBytes - kHeadBytes) return nullptr;
      LetBlockGo();
      while (m_nNextBytes - kPageBytes - kHeadBytes < bytes) m_nNextBytes *= 2;
      m_pHead = NewBlock(m_nNextBytes);
      if (m_pHead == nullptr) return nullptr;
      if (m_pHolder != nullptr) Hold(m_pHolder, m_pHead);
      next = m_nNext = reinterpret_cast<std::uintptr_t>(m_pHead) + kHeadBytes;
      m_nEnd = reinterpret_cast<std::uintptr_t>(m_pHead) + m_pHead->m_nBytes;
      if (m_nNextBytes < kLastBlockBytes) m_nNextBytes *= 2;
    }
    m_nNext = next + bytes;
    ++m_nMade;
    return reinterpret_cast<void*>(next);
  }
};

// The model is linked into the executable itself, never loaded as a shared
// library, so its thread storage takes the executable's own model: an
// access is an offset from the thread pointer, not the call the compiler
// makes for -fPIC code, with the caller's values put aside around it.
[[gnu::tls_model("initial-exec")]] constinit thread_local CMidiEventStorage::LaneCursor* CMidiEventStorage::t_pLane =
    nullptr;

namespace {

// An open CDeletions on this thread, and the block whose deletions it
// counts (its bounds and the count are in t_Counted, where Release's inline
// step reads them).
struct PendingDeletions {
  bool m_bOpen = false;
  BlockHead* m_pHead = nullptr;
};
[[gnu::tls_model("initial-exec")]] thread_local PendingDeletions t_Deletions;
}  // namespace

[[gnu::tls_model("initial-exec")]] constinit thread_local CMidiEventStorage::CountedBlock CMidiEventStorage::t_Counted;

void CMidiEventStorage::SettleCounted() {
  BlockHead* head = t_Deletions.m_pHead;
  const long count = t_Counted.m_nCount;
  t_Deletions.m_pHead = nullptr;
  t_Counted = CountedBlock();
  if (head != nullptr && head->m_nCount.fetch_sub(count, std::memory_order_acq_rel) == count) DropBlock(head);
}

CMidiEventStorage::CDeletions::CDeletions() : m_bOuter(!t_Deletions.m_bOpen) { t_Deletions.m_bOpen = true; }

CMidiEventStorage::CDeletions::~CDeletions() {
  if (!m_bOuter) return;
  SettleCounted();
  t_Deletions.m_bOpen = false;
}

CMidiEventStorage::CRun::CRun(int lanes, CHeldBlocks* holder) : m_bOuter(t_pLane == nullptr) {
  if (!m_bOuter) {
    // The events go to the outer run's blocks, which this holder does not
    // hold.
    if (holder != nullptr) holder->m_bWhole = false;
    return;
  }
  m_Lanes.resize(static_cast<std::size_t>(lanes < 1 ? 1 : lanes));
  for (Lane*& lane : m_Lanes) {
    lane = new Lane;
    lane->m_pHolder = holder;
  }
  t_pLane = m_Lanes[0];
}

CMidiEventStorage::CRun::~CRun() {
  if (!m_bOuter) return;
  t_pLane = nullptr;
  for (Lane* lane : m_Lanes) {
    lane->LetBlockGo();
    delete lane;
  }
}

CMidiEventStorage::CRun::Lane* CMidiEventStorage::CRun::LaneAt(int lane) const {
  if (!m_bOuter) return nullptr;
  return m_Lanes[lane >= 0 && static_cast<std::size_t>(lane) < m_Lanes.size() ? static_cast<std::size_t>(lane) : 0];
}

void CMidiEventStorage::CRun::SelectLane(Lane* lane) {
  if (m_bOuter && lane != nullptr) t_pLane = lane;
}

void* CMidiEventStorage::AllocateOther(std::size_t size) {
  if (t_pLane != nullptr) {
    auto* lane = static_cast<CRun::Lane*>(t_pLane);
    if (void* memory = lane->Take(RoundedSize(size))) {
      EVENT_STORAGE_UNPOISON(memory, size);
      return memory;
    }
    // An event of the run outside its blocks: the holder cannot tell it
    // from the blocks' events.
    if (lane->m_pHolder != nullptr) lane->m_pHolder->m_bWhole = false;
  }
  return ::operator new(size);
}

long CMidiEventStorage::CHeldBlocks::LiveEvents() const {
  long live = 0;
  // Less this holder's count in each.
  for (void* block : m_Blocks)
    live += static_cast<BlockHead*>(block)->m_nCount.load(std::memory_order_acquire) - 1;
  return live;
}

void CMidiEventStorage::CHeldBlocks::LetGo() {
  // A count held back by this thread's open deletions may be for one of
  // these blocks: it goes back first.
  if (t_Deletions.m_pHead != nullptr) SettleCounted();
  for (void* block : m_Blocks) {
    auto* head = static_cast<BlockHead*>(block);
    if (head->m_nCount.fetch_sub(1, std::memory_order_acq_rel) == 1) DropBlock(head);
  }
  m_Blocks.clear();
  m_bWhole = true;
}

bool CMidiEventStorage::CHeldBlocks::DropWhole(long expected) {
  if (t_Deletions.m_pHead != nullptr) SettleCounted();
  if (LiveEvents() != expected) {
    LetGo();
    return false;
  }
  for (void* block : m_Blocks) DropBlock(static_cast<BlockHead*>(block));
  g_nDroppedWhole.fetch_add(static_cast<long>(m_Blocks.size()), std::memory_order_relaxed);
  m_Blocks.clear();
  m_bWhole = true;
  return true;
}

void CMidiEventStorage::ReleaseOther(void* memory, std::size_t size) noexcept {
  if (memory == nullptr) return;
  BlockHead* head = BlockOf(memory);
  if (head == nullptr) {
    ::operator delete(memory);
    return;
  }
  EVENT_STORAGE_POISON(memory, RoundedSize(size));
  if (t_Deletions.m_bOpen) {
    // This block's deletions are counted from now on; the count held back
    // keeps it alive until they are taken from its count.
    SettleCounted();
    t_Deletions.m_pHead = head;
    t_Counted.m_nBegin = reinterpret_cast<std::uintptr_t>(head);
    t_Counted.m_nEnd = t_Counted.m_nBegin + head->m_nBytes;
    t_Counted.m_nCount = 1;
    return;
  }
  if (head->m_nCount.fetch_sub(1, std::memory_order_acq_rel) == 1) DropBlock(head);
}

bool CMidiEventStorage::InBlock(const void* memory) { return BlockOf(memory) != nullptr; }

long CMidiEventStorage::LiveBlocks() { return g_nLiveBlocks.load(std::memory_order_relaxed); }

long CMidiEventStorage::BlocksDroppedWhole() { return g_nDroppedWhole.load(std::memory_order_relaxed); }
