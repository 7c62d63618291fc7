/*
 * Scans a message table linearly, so where identifier ranges overlap the entry placed earlier in
 * the table wins.
 */
#include "framework/foundation/AfxMsgMap.h"

const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMsg, UINT nCode, UINT nID) {
  if (!lpEntry) return nullptr;
  for (; lpEntry->nSig != AfxSig_end; ++lpEntry)
    if (lpEntry->nMessage == nMsg && lpEntry->nCode == nCode && nID >= lpEntry->nID && nID <= lpEntry->nLastID)
      return lpEntry;
  return nullptr;
}
