// Block allocation shared by the collections: CPlex, the heap blocks from
// which lists and maps take their nodes, the opaque POSITION of list and map
// iteration, and the automatic growth step of the arrays.
#pragma once

#include <cstddef>

#include "framework/foundation/WinTypes.h"

// A position in a list or map: a pointer to a node, null when there is none.
struct ORKENNA_POSITION_;
typedef ORKENNA_POSITION_* POSITION;

// The position before the first entry of a map: iteration starts here.
#define BEFORE_START_POSITION (reinterpret_cast<POSITION>(static_cast<intptr_t>(-1)))

// A heap block: the link to the previously allocated block, followed by the
// element storage (aligned for any element type).
struct alignas(std::max_align_t) CPlex {
  CPlex* pNext;

  void* data() { return this + 1; }

  // Allocates a block for nMax elements of cbElement bytes, links it at the
  // front of the chain that pHead starts and returns it.
  static CPlex* Create(CPlex*& pHead, UINT nMax, UINT cbElement);
  // Frees this block and every block linked after it.
  void FreeDataChain();
};

// The automatic growth step of an array of nSize elements when no step was
// chosen: 4 below 32 elements, an eighth of the size below 8200, then 1024.
inline int AfxArrayGrowStep(int nSize) {
  if (nSize < 32) return 4;
  if (nSize < 8200) return nSize / 8;
  return 1024;
}
