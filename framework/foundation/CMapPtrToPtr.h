// CMapPtrToPtr: a hash map from pointer to pointer, with the table, block and
// iteration rules of CMap (CMap.h). A key hashes as its address shifted right
// by 4, taken as an unsigned 32-bit value. The map does not own what its keys
// or values point at.
#pragma once

#include "framework/foundation/CMap.h"

class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
  DECLARE_DYNAMIC(CMapPtrToPtr)

 public:
  // nBlockSize: associations per allocated block (a value below 1 becomes 10).
  explicit CMapPtrToPtr(int nBlockSize = 10) : CMap<void*, void*, void*, void*>(nBlockSize) {}

  // The value of key, or null when the key is absent.
  void* GetValueAt(void* key) const;
};
