// CPtrList: a doubly linked list of untyped pointers, with the node blocks and
// rules of CList (CList.h). The list does not own what its elements point at.
#pragma once

#include "framework/foundation/CList.h"

class CPtrList : public CList<void*, void*> {
  DECLARE_DYNAMIC(CPtrList)

 public:
  // nBlockSize: nodes per allocated block (a value below 1 becomes 10).
  explicit CPtrList(int nBlockSize = 10) : CList<void*, void*>(nBlockSize) {}
};
