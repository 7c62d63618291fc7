// CLoadObjectPool: the memory of the objects that a score's load makes from
// its records, taken from blocks of 128 KB instead of one heap allocation
// each. A large score's load makes hundreds of thousands of objects; the
// heap's allocator takes some 50 instructions for each (and writes its free
// list over every fresh page first), a block's next place a few. Objects of
// one size share their blocks, one after the other in the order they are
// made, as the heap keeps objects of a size together: a walk over one kind
// of object (the events of every bar) reads no other kind's memory between
// them.
//
// While a Scope stands on a thread, the objects that the factory makes there
// (CScoreObjectFactory::Create) come from the scope's blocks; every other
// object comes from the heap. An object in a block goes like any other
// (`delete`, on any thread, before or after its scope ends): CScoreObject's
// operator delete hands its memory back here. A block goes once its scope
// has moved on from it and each of its objects is gone; the memory of an
// object that goes earlier is not used again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

class CLoadObjectPool {
 public:
  static constexpr size_t kAlign = 16;
  // A block's objects begin on a cache line, as the heap's do: an object
  // whose size is a multiple of the line (a stem's) then spans no more lines
  // than it must.
  static constexpr size_t kLine = 64;
  // The bytes of a block's objects: a block with its count takes 128 KB.
  static constexpr size_t kBlockBytes = 131072 - kLine;
  // The sizes of objects that blocks take, up to 1 KB: a larger one, rare
  // in a score, comes from the heap.
  static constexpr size_t kSizes = 1024 / kAlign;

  class Scope {
   public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    friend class CLoadObjectPool;
    // The block being filled with the objects of one size.
    struct Filling {
      unsigned char* data = nullptr;  // its bytes; null before the first
      size_t used = 0;                // its bytes taken
      size_t taken = 0;               // its objects made
    };
    // Lets go of the block being filled: the scope's hold on it becomes the
    // count of its objects made.
    static void LeaveBlock(Filling& filling);
    Scope* m_pOuter = nullptr;
    Filling m_Filling[kSizes];  // by size in steps of kAlign
  };

  // A new T made with `args`: in the thread's scope's block when a scope
  // stands, with the heap's `new` otherwise.
  // The object is constructed in one place for either memory, so that the
  // optimiser, which would not copy a large constructor into two, keeps it
  // inline in the factory's making of each record's object.
  template <class T, class... Args>
  static T* Make(Args&&... args) {
    static_assert(alignof(T) <= kAlign, "a block's places are aligned for the score's objects");
    void* memory = nullptr;
    const uint16_t place = Take(sizeof(T), memory);
    if (place == 0) memory = ::operator new(sizeof(T));
    T* object = nullptr;
    try {
      object = ::new (memory) T(std::forward<Args>(args)...);
    } catch (...) {
      // The memory goes back as a failed `new` gives it (a block's place is
      // not used again, but counts as gone, so that the block still goes).
      if (place == 0)
        ::operator delete(memory);
      else
        Give(memory, place);
      throw;
    }
    // After the constructor, which sets the object's own record to the heap.
    object->m_nBlockPlace = place;
    return object;
  }

  // Gives back the memory of an object that Make put at `place` of its
  // block (the object's own record of it), once the object is destroyed.
  static void Give(void* memory, uint16_t place);

  // The number of blocks taken and not yet gone, in all threads.
  static size_t CountBlocks();

 private:
#if defined(__SANITIZE_ADDRESS__)
  // The address checker's builds leave a poisoned gap after each object and
  // poison an object's memory once it is gone, so that a read past an
  // object's end, or of an object that has gone, is caught as on the heap.
  static constexpr size_t kRedZone = kAlign;
#else
  static constexpr size_t kRedZone = 0;
#endif

  // A place in the thread's scope's block for an object of `bytes`: its
  // number (1 or more, the place's offset in the block in steps of kAlign,
  // plus one) with `memory` set; 0 when no scope stands on the thread or the
  // object is larger than blocks take. Inline: the factory asks it for each
  // record's object, with the size known where it is compiled.
  static uint16_t Take(size_t bytes, void*& memory) {
    Scope* scope = s_pScope;
    const size_t size = (bytes + kAlign - 1) / kAlign;
    if (scope == nullptr || size == 0 || size > kSizes) return 0;
    bytes = size * kAlign;
    Scope::Filling& filling = scope->m_Filling[size - 1];
    if (filling.data == nullptr || kBlockBytes - filling.used < bytes + kRedZone)
      return TakeInNewBlock(filling, bytes, memory);
    memory = filling.data + filling.used;
    const auto place = static_cast<uint16_t>(filling.used / kAlign + 1);
    filling.used += bytes + kRedZone;
    ++filling.taken;
#if defined(__SANITIZE_ADDRESS__)
    ASAN_UNPOISON_MEMORY_REGION(memory, bytes);
#endif
    return place;
  }
  // Take with the size's block full, or none yet: a new block.
  static uint16_t TakeInNewBlock(Scope::Filling& filling, size_t bytes, void*& memory);

  static_assert(kBlockBytes / kAlign + 1 <= 0xFFFF, "a place's number fits its 16 bits");

  // The scope that stands on the thread: the innermost one. Reached as the
  // executable's own thread storage (every program links the model in, none
  // loads it as a shared library): Take, inlined in each record's creator,
  // would otherwise ask the runtime for its address, a call as far as the
  // compiler knows, and put the creator's values aside around it.
  [[gnu::tls_model("initial-exec")]] static inline thread_local Scope* s_pScope = nullptr;
};
