#include "score-model/structure/CLoadIDLists.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <new>

// Every object of a load holds its lists until the load is connected, where a
// large score's load needs the most memory: the inline identifiers share their
// room with the heap array's pointer so that the lists fit one 48-byte block.
static_assert(sizeof(void*) != 8 || sizeof(CLoadIDLists) == 48, "the identifier lists take 48 bytes");

CLoadIDLists::CLoadIDLists(const CLoadIDLists& other) { *this = other; }

CLoadIDLists& CLoadIDLists::operator=(const CLoadIDLists& other) {
  if (this == &other) return *this;
  const size_t count = other.Bound(other.m_nLists);
  Reserve(count);
  if (count > 0) std::memcpy(IDs(), other.IDs(), count * sizeof(unsigned int));
  std::copy(other.m_Ends, other.m_Ends + kMaxLists, m_Ends);
  m_nLists = other.m_nLists;
  return *this;
}

CLoadIDLists::~CLoadIDLists() {
  if (m_nCapacity > kInline) delete[] m_Storage.heap;
}

void CLoadIDLists::resize(size_t count) {
  count = std::min(count, kMaxLists);
  // Added lists start empty at the end of the last one.
  const size_t last = Bound(m_nLists);
  for (size_t list = m_nLists; list < count; ++list) SetBound(list + 1, last);
  for (size_t list = count; list < kMaxLists; ++list) SetBound(list + 1, 0);
  m_nLists = static_cast<uint8_t>(count);
}

void CLoadIDLists::Reserve(size_t count) {
  if (count <= m_nCapacity) return;
  const size_t capacity = std::max(count, size_t{2} * m_nCapacity);
  unsigned int* ids = new unsigned int[capacity];
  const size_t used = Bound(m_nLists);
  if (used > 0) std::memcpy(ids, IDs(), used * sizeof(unsigned int));
  if (m_nCapacity > kInline) delete[] m_Storage.heap;
  m_Storage.heap = ids;
  m_nCapacity = static_cast<uint32_t>(capacity);
}

void CLoadIDLists::ResizeMoving(size_t list, size_t count, unsigned int id) {
  const size_t begin = Begin(list);
  const size_t end = End(list);
  const size_t used = Bound(m_nLists);
  const size_t old = end - begin;
  if (count == old) return;
  if (count > old) Reserve(used + (count - old));
  // The lists after this one move to its new end.
  // They are short (a stem's notes after its links): an element loop, from
  // the far end when they move right, serves better than a call.
  const size_t after = used - end;
  unsigned int* const ids = IDs();
  unsigned int* from = ids + end;
  unsigned int* to = ids + begin + count;
  if (to > from)
    for (size_t i = after; i-- > 0;) to[i] = from[i];
  else
    for (size_t i = 0; i < after; ++i) to[i] = from[i];
  for (size_t i = end; i < begin + count; ++i) ids[i] = id;
  for (size_t i = list + 1; i <= m_nLists; ++i) SetBound(i, Bound(i) + count - old);
}

CLoadIDListsHandle& CLoadIDListsHandle::operator=(const CLoadIDListsHandle& other) {
  if (this == &other) return *this;
  if (other.m_pLists == nullptr) {
    Release();
  } else {
    Lists() = *other.m_pLists;
  }
  return *this;
}

const CLoadIDLists CLoadIDListsHandle::kNoLists{};

namespace {

// Lists a block of the pool holds: some 64 KB a block.
constexpr size_t kBlockSlots = 1360;
static_assert(kBlockSlots <= 0xFFFF, "a list's place in its block fits its 16 bits");

// Reached as the executable's own thread storage (every program links the
// model in, none loads it as a shared library): code compiled to run in a
// shared library would ask the runtime for its address, a call as far as
// the compiler knows, at each list the load takes.
[[gnu::tls_model("initial-exec")]] thread_local CLoadIDListsPool::Scope* t_pScope = nullptr;

}  // namespace

struct CLoadIDListsPool::Scope::Block {
  // The lists of the block not yet let go, every slot not yet taken among
  // them, and one more while the scope stands.
  std::atomic<size_t> held{kBlockSlots + 1};
  // The scope while it stands, null after it.
  std::atomic<Scope*> owner{nullptr};
  size_t index = 0;  // in the scope's m_Blocks
  alignas(CLoadIDLists) unsigned char slots[kBlockSlots][sizeof(CLoadIDLists)];
};

CLoadIDListsPool::Scope::Scope() : m_pOuter(t_pScope) { t_pScope = this; }

CLoadIDListsPool::Scope::~Scope() {
  t_pScope = m_pOuter;
  for (Block* block : m_Blocks) {
    if (block == nullptr) continue;
    // The slots never taken and the scope's own hold go; lists still held
    // keep the block until the last of them is let go.
    const size_t dropped = (block == m_pBlock ? kBlockSlots - m_nNext : 0) + 1;
    block->owner.store(nullptr, std::memory_order_release);
    if (block->held.fetch_sub(dropped, std::memory_order_acq_rel) == dropped) delete block;
  }
}

void CLoadIDListsPool::Scope::NewBlock() {
  Block* full = m_pBlock;
  m_pBlock = new Block;
  m_pBlock->owner.store(this, std::memory_order_relaxed);
  m_pBlock->index = m_Blocks.size();
  m_Blocks.push_back(m_pBlock);
  m_nNext = 0;
  // A full block whose lists all went back while it was filled goes now.
  if (full != nullptr && full->held.load(std::memory_order_relaxed) == 1) {
    m_Blocks[full->index] = nullptr;
    delete full;
  }
}

inline CLoadIDLists* CLoadIDListsPool::TakeSlot(Scope* scope) {
  const size_t slot = scope->m_nNext++;
  auto* lists = new (scope->m_pBlock->slots[slot]) CLoadIDLists;
  lists->m_bPooled = true;
  lists->m_nSlot = static_cast<uint16_t>(slot);
  return lists;
}

CLoadIDLists* CLoadIDListsPool::Take() {
  // A load takes lists for each of its objects, nearly all from a block
  // with room: that path is all there is here. The rest (no scope, a new
  // block) is a call of its own, so that this one keeps no registers aside.
  Scope* scope = t_pScope;
  if (scope == nullptr || scope->m_pBlock == nullptr || scope->m_nNext == kBlockSlots) return TakeAside(scope);
  return TakeSlot(scope);
}

[[gnu::noinline, gnu::cold]] CLoadIDLists* CLoadIDListsPool::TakeAside(Scope* scope) {
  if (scope == nullptr) return new CLoadIDLists;
  scope->NewBlock();
  return TakeSlot(scope);
}

void CLoadIDListsPool::Give(CLoadIDLists* lists) {
  if (lists == nullptr) return;
  if (!lists->m_bPooled) {
    delete lists;
    return;
  }
  auto* block = reinterpret_cast<Scope::Block*>(reinterpret_cast<unsigned char*>(lists) - offsetof(Scope::Block, slots) -
                                                size_t{lists->m_nSlot} * sizeof(CLoadIDLists));
  lists->~CLoadIDLists();
  if (Scope* owner = block->owner.load(std::memory_order_acquire)) {
    // The scope stands, so the list is let go on the scope's thread (its
    // objects are no other thread's yet): no atomic operation.
    const size_t held = block->held.load(std::memory_order_relaxed) - 1;
    block->held.store(held, std::memory_order_relaxed);
    if (held == 1 && block != owner->m_pBlock) {
      owner->m_Blocks[block->index] = nullptr;
      delete block;
    }
    return;
  }
  if (block->held.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block;
}
