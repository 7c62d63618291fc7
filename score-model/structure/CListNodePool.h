#pragma once

#include <cstddef>
#include <new>
#include <list>
#include <type_traits>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

// Nodes of the score's linked lists (a measure's chunks, a staff's spanners, a
// spanner's pieces), taken from blocks of the pool's own in place of one heap
// allocation each: a load makes some hundred thousand of them, one at a time,
// and a free node is taken again in a few instructions.
//
// The pool keeps one free list a node size on each thread, and the blocks it
// carves nodes from live as long as the process: a node is plain memory of its
// size whichever block it came from, so a node freed on another thread than the
// one that took it (a score built by a recognition worker and destroyed on the
// main thread) simply joins the freeing thread's free list, and no node can
// outlive its block. A thread that ends hands its free nodes and the rest of
// its block to a shared stock, which threads take from before they carve a new
// block. The memory the nodes take is thus the most the lists held at once,
// never handed back to the heap.
//
// All allocators compare equal, so a splice between any two lists of one
// element type stays legal.
class CListNodePool {
 public:
  struct FreeNode {
    FreeNode* next;
  };
  // One thread's state for one node size: its free nodes and the unused rest
  // of the block it carves from. Plain data, zero at the thread's start.
  struct Cache {
    FreeNode* free;
    char* fresh;
    char* freshEnd;
  };

  // The node size classes: every node size rounds up to a multiple of 8, one
  // cache a class on each thread.
  static constexpr size_t kGranule = 8;
  static constexpr size_t kClasses = 8;  // nodes up to 64 bytes
  static constexpr size_t kBlockBytes = 64 * 1024;

  static constexpr size_t ClassOf(size_t bytes) { return (bytes + kGranule - 1) / kGranule - 1; }
  static constexpr size_t BytesOf(size_t sizeClass) { return (sizeClass + 1) * kGranule; }

  static void* Take(size_t sizeClass) {
    Cache& cache = s_Caches[sizeClass];
    void* node;
    if (cache.free != nullptr) {
      FreeNode* first = cache.free;
#if defined(__SANITIZE_ADDRESS__)
      ASAN_UNPOISON_MEMORY_REGION(first, BytesOf(sizeClass));
#endif
      cache.free = first->next;
      node = first;
    } else if (cache.fresh != cache.freshEnd) {
      node = cache.fresh;
      cache.fresh += BytesOf(sizeClass);
#if defined(__SANITIZE_ADDRESS__)
      ASAN_UNPOISON_MEMORY_REGION(node, BytesOf(sizeClass));
#endif
    } else {
      node = Refill(sizeClass);
    }
    return node;
  }

  static void Give(void* node, size_t sizeClass) {
    Cache& cache = s_Caches[sizeClass];
    auto* freed = static_cast<FreeNode*>(node);
    // A thread that only frees (lists made on another) must hand its nodes
    // back as it ends as well: an empty free list is the cue to make sure.
    if (cache.free == nullptr) HandBackAtEnd();
    freed->next = cache.free;
    cache.free = freed;
#if defined(__SANITIZE_ADDRESS__)
    // A freed node is unreadable until taken again, as the heap's would be.
    ASAN_POISON_MEMORY_REGION(node, BytesOf(sizeClass));
#endif
  }

  // The calling thread's cache of a size class (its end hands it back).
  static Cache& CacheOf(size_t sizeClass) { return s_Caches[sizeClass]; }

 private:
  // Both caches empty: take the shared stock's free nodes, or a new block.
  static void* Refill(size_t sizeClass);
  // Makes sure the calling thread hands its caches to the shared stock as it
  // ends.
  static void HandBackAtEnd();

  // Reached as the executable's own thread storage, as the other load pools
  // are: every program links the model in, none loads it as a shared library.
  [[gnu::tls_model("initial-exec")]] static inline constinit thread_local Cache s_Caches[kClasses]{};
};

template <class T>
class CListNodeAllocator {
 public:
  using value_type = T;
  using is_always_equal = std::true_type;
  using propagate_on_container_move_assignment = std::true_type;

  CListNodeAllocator() noexcept = default;
  template <class U>
  CListNodeAllocator(const CListNodeAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    if (n == 1 && Pooled) return static_cast<T*>(CListNodePool::Take(CListNodePool::ClassOf(sizeof(T))));
    return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t{alignof(T)}));
  }
  void deallocate(T* p, size_t n) noexcept {
    if (n == 1 && Pooled)
      CListNodePool::Give(p, CListNodePool::ClassOf(sizeof(T)));
    else
      ::operator delete(p, std::align_val_t{alignof(T)});
  }

  template <class U>
  bool operator==(const CListNodeAllocator<U>&) const noexcept {
    return true;
  }

 private:
  // The pool's nodes are aligned to 8 bytes and at most its largest class.
  static constexpr bool Pooled = alignof(T) <= CListNodePool::kGranule &&
                                 sizeof(T) <= CListNodePool::BytesOf(CListNodePool::kClasses - 1);
};

// A linked list whose nodes come from the pool.
template <class T>
using CPooledList = std::list<T, CListNodeAllocator<T>>;
