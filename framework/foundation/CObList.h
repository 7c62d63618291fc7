// CObList: a doubly linked list of CObject pointers, with the node blocks and
// rules of CList (CList.h). The list does not own the objects. Its run-time
// class is serialisable and creatable (a new list has 10 nodes per block).
#pragma once

#include "framework/foundation/CList.h"

class CObList : public CList<CObject*, CObject*> {
  DECLARE_SERIAL(CObList)

 public:
  // nBlockSize: nodes per allocated block (a value below 1 becomes 10).
  explicit CObList(int nBlockSize = 10) : CList<CObject*, CObject*>(nBlockSize) {}

  // Storing: the count, then each object from head to tail (WriteObject).
  // Loading: the count, then that many objects (ReadObject, any class)
  // appended at the tail.
  void Serialize(CArchive& ar) override;
};
