// CMidiEventStorage: where the MIDI model's events take their memory.
//
// Outside a run every event is an allocation of its own from the process's
// allocator. While a run is open on a thread (a MIDI file's read opens one),
// the events made on that thread are laid one after the other in blocks of
// their own, one chain of blocks (a lane) for each track being read: making
// an event is then a step of a pointer, and a measure's events lie next to
// each other in the order they were made, so that walking them (to remove
// a whole model, say) reads memory in order instead of waiting on each.
//
// Ownership does not change: every event is given back singly by its owner
// (its measure, an undo step, the clipboard); a measure going with its whole
// track releases plain ones without their destructors. A run may also hand
// its blocks to a holder (the model a file's read fills): they then stay
// alive while it holds them, and it may drop them whole, with the events
// still in them, once it knows that nothing else has any of those events
// (see CHeldBlocks). A block counts the
// events in it that are alive and goes back to the allocator once the last
// is given back and no run still fills it; an event removed while its
// document stays open keeps only its own block alive. An event can be given
// back on any thread, before or after the run that made it has closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

class CMidiEventStorage {
 public:
  // The blocks of a run, each held (counted as one event more) while this
  // holds it, so that a block outlives its last event until this lets it go.
  class CHeldBlocks {
   public:
    CHeldBlocks() = default;
    ~CHeldBlocks() { LetGo(); }
    CHeldBlocks(const CHeldBlocks&) = delete;
    CHeldBlocks& operator=(const CHeldBlocks&) = delete;

    // Whether it holds blocks of a run in which every event made took its
    // memory from them (none came from the allocator).
    bool HoldsWholeRun() const { return !m_Blocks.empty() && m_bWhole; }
    // The events alive in the blocks.
    long LiveEvents() const;
    // Lets the blocks go: each goes once its last event is given back.
    void LetGo();
    // Drops every block with whatever events are still in it, without
    // their destructors, when as many are left as expected (the events the
    // holder let go in one step); else lets the blocks go as LetGo does, so
    // that any event still alive elsewhere keeps its memory. Answers whether
    // they were dropped.
    bool DropWhole(long expected);

   private:
    friend class CMidiEventStorage;
    std::vector<void*> m_Blocks;
    bool m_bWhole = true;
  };

  // While it is open, the events made on this thread take their memory
  // from the lane chosen last (lane 0 at first). Runs do not nest: an inner
  // one changes nothing. Closing it hands each lane's last block over to
  // the events in it.
  class CRun {
   public:
    // With a holder, every block the run makes is held by it from the
    // start (the holder must outlive the run's events being made).
    explicit CRun(int lanes, CHeldBlocks* holder = nullptr);
    ~CRun();
    CRun(const CRun&) = delete;
    CRun& operator=(const CRun&) = delete;
    struct Lane;

    // A lane out of range is lane 0.
    void SelectLane(int lane) { SelectLane(LaneAt(lane)); }
    // The lane of that number as SelectLane(int) takes it (none in a run
    // inside another), for SelectLane(Lane*): a reader that changes lanes
    // between nearly every two events looks each lane up once.
    Lane* LaneAt(int lane) const;
    // Takes a lane of this run's LaneAt; a run inside another takes none.
    void SelectLane(Lane* lane);

   private:
    bool m_bOuter;
    std::vector<Lane*> m_Lanes;
  };

  // While it is open, the events deleted on this thread that lie in a block
  // give the block its count back a run at a time: a measure's events lie
  // together, and one step of the block's shared count (and one look into
  // the table of pages) then serves the run instead of each event. The
  // block of the run being counted stays alive until the run is counted:
  // when the next deletion lies in another block, and when this closes.
  // Runs of deletions do not nest: an inner one changes nothing.
  class CDeletions {
   public:
    CDeletions();
    ~CDeletions();
    CDeletions(const CDeletions&) = delete;
    CDeletions& operator=(const CDeletions&) = delete;

   private:
    bool m_bOuter;
  };

  // The allocation functions of the events. An event made while the lane
  // of this thread's run has room for it in its block (nearly every event
  // of a file's read) takes it here, inline: a step of the lane's pointer
  // and its count, where the call would cost as much again. The lane's
  // first block, each next one, and any event outside a run or its blocks
  // go to AllocateOther. An event given back into the block whose
  // deletions a CDeletions is counting (nearly every event of a measure
  // that lets all its events go) is counted here, inline, likewise.
  [[gnu::always_inline]] static void* Allocate(std::size_t size) {
    if (LaneCursor* lane = t_pLane) {
      // Rounded and placed as in a block (see kGrain); with the size known
      // where an event is made, the step to 16 bytes is decided there.
      const std::size_t bytes = (size + kGrain - 1) & ~(kGrain - 1);
      std::uintptr_t next = lane->m_nNext;
      if (bytes % kAlign == 0) next += next % kAlign;
      // A lane with no block has both bounds 0: nothing fits.
      if (next + bytes <= lane->m_nEnd) {
        lane->m_nNext = next + bytes;
        ++lane->m_nMade;
        void* memory = reinterpret_cast<void*>(next);
#if defined(__SANITIZE_ADDRESS__)
        ASAN_UNPOISON_MEMORY_REGION(memory, size);
#endif
        return memory;
      }
    }
    return AllocateOther(size);
  }
  [[gnu::always_inline]] static void Release(void* memory, std::size_t size) noexcept {
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(memory);
    CountedBlock& counted = t_Counted;
    if (address - counted.m_nBegin < counted.m_nEnd - counted.m_nBegin) {
#if defined(__SANITIZE_ADDRESS__)
      ASAN_POISON_MEMORY_REGION(memory, (size + 7) & ~std::size_t{7});
#endif
      ++counted.m_nCount;
      return;
    }
    ReleaseOther(memory, size);
  }

  // For tests: whether the memory lies in one of the blocks, how many
  // blocks are alive in the process, and how many went whole with their
  // events (CHeldBlocks::DropWhole).
  static bool InBlock(const void* memory);
  static long LiveBlocks();
  static long BlocksDroppedWhole();

 private:
  // An event takes its size rounded up to kGrain bytes, and starts on
  // kAlign bytes when that size is a multiple of kAlign, else on kGrain: an
  // object whose size is an odd multiple of 8 cannot need more (its size is
  // a multiple of its alignment), so the alignment the allocation functions
  // promise holds, and the many events of such sizes (a pitch bend, a
  // program change) do not each carry 8 bytes of padding. A block's events
  // begin on kAlign bytes.
  static constexpr std::size_t kGrain = 8;
  static constexpr std::size_t kAlign = 16;

  // Where a lane of a run stands in the block it fills: the next free byte,
  // the block's end (both 0 while it has no block), and the events made in
  // the block. The rest of the lane is the storage's own (CRun::Lane).
  struct LaneCursor {
    std::uintptr_t m_nNext = 0;
    std::uintptr_t m_nEnd = 0;
    long m_nMade = 0;
  };
  // The lane of this thread's open run that events are made in (none
  // outside a run). Of the executable's own thread storage, as t_Counted.
  [[gnu::tls_model("initial-exec")]] static constinit thread_local LaneCursor* t_pLane;
  // Allocate for an event the lane's block has no room for, or outside a
  // run.
  static void* AllocateOther(std::size_t size);

  // The bounds of the block whose deletions this thread's open CDeletions
  // counts (none: both 0), and how many it has not yet taken from the
  // block's count.
  struct CountedBlock {
    std::uintptr_t m_nBegin = 0;
    std::uintptr_t m_nEnd = 0;
    long m_nCount = 0;
  };
  // Of the executable's own thread storage (see the storage's source).
  [[gnu::tls_model("initial-exec")]] static constinit thread_local CountedBlock t_Counted;
  // Release for memory outside that block: another block, the allocator's,
  // or null.
  static void ReleaseOther(void* memory, std::size_t size) noexcept;
  // Takes the deletions counted so far from their block's count.
  static void SettleCounted();
};
