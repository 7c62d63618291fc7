// CMapStringToPtr: a hash map from text to pointer, with the table, block and
// iteration rules of CMap (CMap.h). The map keeps its own copy of every key
// (a CString); a null key counts as the empty text. Keys hash with the text
// hash h = h * 33 + c. The map does not own what its values point at.
#pragma once

#include "framework/foundation/CMap.h"
#include "framework/foundation/CString.h"

class CMapStringToPtr : public CMap<CString, LPCSTR, void*, void*> {
  DECLARE_DYNAMIC(CMapStringToPtr)

 public:
  // nBlockSize: associations per allocated block (a value below 1 becomes 10).
  explicit CMapStringToPtr(int nBlockSize = 10) : CMap<CString, LPCSTR, void*, void*>(nBlockSize) {}

  // TRUE when key is present; rKey then points at the map's own copy of the
  // key, which lives as long as the entry. FALSE leaves rKey unchanged.
  BOOL LookupKey(LPCSTR key, LPCSTR& rKey) const;
};
