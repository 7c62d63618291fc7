// CPtrArray: a growable array of untyped pointers (new elements are null).
// The growth rules are those of CArray (CArray.h), except that the first
// block holds exactly the requested number of elements. The array does not
// own what its elements point at.
#pragma once

#include "framework/foundation/CArray.h"

class CPtrArray : public CArray<void*, void*> {
  DECLARE_DYNAMIC(CPtrArray)

 public:
  CPtrArray() : CArray<void*, void*>(true) {}
};
