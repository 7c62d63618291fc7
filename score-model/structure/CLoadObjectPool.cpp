#include "score-model/structure/CLoadObjectPool.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// What a block holds while its scope fills it: far more than it can hold
// objects, so that objects that go while it is filled never bring the count
// to zero. The scope turns it into the count of its objects as it moves on.
constexpr size_t kScopeHold = size_t{1} << 62;

// A block is one heap allocation of 128 KB: of a size class of the heap's
// own, where an aligned allocation would take the next one, and not the
// 64 KB of the load's identifier lists, which all go once the objects are
// connected and so leave the heap's pages they filled free for what the
// load makes after. The block holds its count, then its objects from the
// first cache line on, the line's last bytes before them pointing back to
// the count.
constexpr size_t kBlockAllocation = 131072;

struct BlockHead {
  // The objects of the block not yet gone, and kScopeHold while its scope
  // fills it.
  std::atomic<size_t> held{kScopeHold};
};
// The heap aligns an allocation to 16 bytes at least: the count and the
// pointer back to it take no more, so the objects begin within a line of the
// allocation's start.
static_assert(sizeof(BlockHead) + sizeof(BlockHead*) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__ &&
                  CLoadObjectPool::kBlockBytes + CLoadObjectPool::kLine <= kBlockAllocation,
              "a block's objects fit its allocation");

std::atomic<size_t> g_nBlocks{0};

BlockHead* BlockOf(const unsigned char* data) {
  BlockHead* head = nullptr;
  std::memcpy(&head, data - sizeof head, sizeof head);
  return head;
}

// A new block's objects' bytes.
unsigned char* NewBlock() {
  void* memory = ::operator new(kBlockAllocation);
  BlockHead* head = ::new (memory) BlockHead;
  const auto after = reinterpret_cast<uintptr_t>(memory) + sizeof(BlockHead) + sizeof head;
  const uintptr_t line = CLoadObjectPool::kLine;
  auto* data = reinterpret_cast<unsigned char*>((after + line - 1) & ~(line - 1));
  std::memcpy(data - sizeof head, &head, sizeof head);
  g_nBlocks.fetch_add(1, std::memory_order_relaxed);
#if defined(__SANITIZE_ADDRESS__)
  ASAN_POISON_MEMORY_REGION(data, CLoadObjectPool::kBlockBytes);
#endif
  return data;
}

void DeleteBlock(BlockHead* head) {
#if defined(__SANITIZE_ADDRESS__)
  ASAN_UNPOISON_MEMORY_REGION(head, kBlockAllocation);
#endif
  head->~BlockHead();
  ::operator delete(head);
  g_nBlocks.fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace

CLoadObjectPool::Scope::Scope() : m_pOuter(s_pScope) { s_pScope = this; }

CLoadObjectPool::Scope::~Scope() {
  s_pScope = m_pOuter;
  for (Filling& filling : m_Filling) LeaveBlock(filling);
}

void CLoadObjectPool::Scope::LeaveBlock(Filling& filling) {
  if (filling.data == nullptr) return;
  BlockHead* block = BlockOf(filling.data);
  // The objects that went already took their part off the scope's hold.
  const size_t change = filling.taken - kScopeHold;
  if (block->held.fetch_add(change, std::memory_order_acq_rel) + change == 0) DeleteBlock(block);
  filling = Filling{};
}

uint16_t CLoadObjectPool::TakeInNewBlock(Scope::Filling& filling, size_t bytes, void*& memory) {
  Scope::LeaveBlock(filling);
  filling.data = NewBlock();
  return Take(bytes, memory);
}

void CLoadObjectPool::Give(void* memory, uint16_t place) {
  auto* at = static_cast<unsigned char*>(memory);
  unsigned char* const data = at - size_t{place - 1u} * kAlign;
  BlockHead* block = BlockOf(data);
#if defined(__SANITIZE_ADDRESS__)
  // The object reaches up to the gap after it.
  unsigned char* const end = data + kBlockBytes;
  void* gap = __asan_region_is_poisoned(at, static_cast<size_t>(end - at));
  ASAN_POISON_MEMORY_REGION(at, static_cast<size_t>((gap != nullptr ? static_cast<unsigned char*>(gap) : end) - at));
#endif
  if (block->held.fetch_sub(1, std::memory_order_acq_rel) == 1) DeleteBlock(block);
}

size_t CLoadObjectPool::CountBlocks() { return g_nBlocks.load(std::memory_order_relaxed); }
