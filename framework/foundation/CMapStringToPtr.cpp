/*
 * Reaches the stored key through GetAssocAt, since Lookup copies out only the value.
 */
#include "framework/foundation/CMapStringToPtr.h"

IMPLEMENT_DYNAMIC(CMapStringToPtr, CObject)

BOOL CMapStringToPtr::LookupKey(LPCSTR key, LPCSTR& rKey) const {
  UINT nHashBucket, nHashValue;
  CAssoc* pAssoc = GetAssocAt(key, nHashBucket, nHashValue);
  if (pAssoc == nullptr) return FALSE;
  rKey = pAssoc->key;
  return TRUE;
}
