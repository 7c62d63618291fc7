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
// track releases plain ones without their destructors. A block counts the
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
  // While it is open, the events made on this thread take their memory
  // from the lane chosen last (lane 0 at first). Runs do not nest: an inner
  // one changes nothing. Closing it hands each lane's last block over to
  // the events in it.
  class CRun {
   public:
    explicit CRun(int lanes);
    ~CRun();
    CRun(const CRun&) = delete;
    CRun& operator=(const CRun&) = delete;
    // A lane out of range is lane 0.
    void SelectLane(int lane);

    struct Lane;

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

  // The allocation functions of the events. An event given back into the
  // block whose deletions a CDeletions is counting (nearly every event of a
  // measure that lets all its events go) is counted here, inline: that is
  // a few instructions, where the call would cost as much again.
  static void* Allocate(std::size_t size);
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

  // For tests: whether the memory lies in one of the blocks, and how many
  // blocks are alive in the process.
  static bool InBlock(const void* memory);
  static long LiveBlocks();

 private:
  // The bounds of the block whose deletions this thread's open CDeletions
  // counts (none: both 0), and how many it has not yet taken from the
  // block's count.
  struct CountedBlock {
    std::uintptr_t m_nBegin = 0;
    std::uintptr_t m_nEnd = 0;
    long m_nCount = 0;
  };
  static constinit thread_local CountedBlock t_Counted;
  // Release for memory outside that block: another block, the allocator's,
  // or null.
  static void ReleaseOther(void* memory, std::size_t size) noexcept;
  // Takes the deletions counted so far from their block's count.
  static void SettleCounted();
};
