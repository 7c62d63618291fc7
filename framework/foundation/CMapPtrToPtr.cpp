/*
 * Returns the value directly, so a stored null looks like an absent key.
 */
#include "framework/foundation/CMapPtrToPtr.h"

IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)

void* CMapPtrToPtr::GetValueAt(void* key) const {
  void* value = nullptr;
  return Lookup(key, value) ? value : nullptr;
}
