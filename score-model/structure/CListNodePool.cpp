#include "score-model/structure/CListNodePool.h"

#include <mutex>

namespace {

// What outlives the threads: the free nodes of the threads that ended, and the
// chain of every block, which keeps the blocks reachable for the leak checker.
struct Stock {
  std::mutex lock;
  CListNodePool::FreeNode* free[CListNodePool::kClasses] = {};
  void* blocks = nullptr;  // each block's first word names the one before
};

Stock& TheStock() {
  // Never destroyed: threads may end, and hand their nodes back, after the
  // process's static objects are gone.
  static Stock* stock = new Stock;
  return *stock;
}

// Nodes take the block after its first 16 bytes (the chain's link, and room
// that keeps the nodes at the heap's alignment).
constexpr size_t kBlockHeader = 16;

void Push(CListNodePool::FreeNode*& chain, void* node, size_t bytes) {
  auto* freed = static_cast<CListNodePool::FreeNode*>(node);
#if defined(__SANITIZE_ADDRESS__)
  ASAN_UNPOISON_MEMORY_REGION(freed, bytes);
#endif
  freed->next = chain;
  chain = freed;
#if defined(__SANITIZE_ADDRESS__)
  ASAN_POISON_MEMORY_REGION(freed, bytes);
#else
  (void)bytes;
#endif
}

// Made on a thread's first refill: as the thread ends, its free nodes and the
// unused rest of its blocks go to the stock, where other threads take them.
struct ThreadReturn {
  ~ThreadReturn();
};

}  // namespace

ThreadReturn::~ThreadReturn() {
  Stock& stock = TheStock();
  std::lock_guard<std::mutex> hold(stock.lock);
  for (size_t sizeClass = 0; sizeClass < CListNodePool::kClasses; ++sizeClass) {
    CListNodePool::Cache& cache = CListNodePool::CacheOf(sizeClass);
    const size_t bytes = CListNodePool::BytesOf(sizeClass);
    for (CListNodePool::FreeNode* node = cache.free; node != nullptr;) {
#if defined(__SANITIZE_ADDRESS__)
      ASAN_UNPOISON_MEMORY_REGION(node, bytes);
#endif
      CListNodePool::FreeNode* next = node->next;
      Push(stock.free[sizeClass], node, bytes);
      node = next;
    }
    for (char* node = cache.fresh; node != cache.freshEnd; node += bytes) Push(stock.free[sizeClass], node, bytes);
    cache = CListNodePool::Cache{};
  }
}

void CListNodePool::HandBackAtEnd() {
  thread_local ThreadReturn handsBack;
  (void)handsBack;
}

void* CListNodePool::Refill(size_t sizeClass) {
  HandBackAtEnd();
  Cache& cache = s_Caches[sizeClass];
  const size_t bytes = BytesOf(sizeClass);
  Stock& stock = TheStock();
  {
    std::lock_guard<std::mutex> hold(stock.lock);
    if (stock.free[sizeClass] != nullptr) {
      cache.free = stock.free[sizeClass];
      stock.free[sizeClass] = nullptr;
    }
  }
  if (cache.free != nullptr) return Take(sizeClass);

  char* block = static_cast<char*>(::operator new(kBlockBytes));
  {
    std::lock_guard<std::mutex> hold(stock.lock);
    *reinterpret_cast<void**>(block) = stock.blocks;
    stock.blocks = block;
  }
  char* first = block + kBlockHeader;
  const size_t count = (kBlockBytes - kBlockHeader) / bytes;
  cache.fresh = first + bytes;
  cache.freshEnd = first + count * bytes;
#if defined(__SANITIZE_ADDRESS__)
  // The nodes not yet taken are unreadable until taken.
  ASAN_POISON_MEMORY_REGION(cache.fresh, cache.freshEnd - cache.fresh);
#endif
  return first;
}
