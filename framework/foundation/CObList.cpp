/*
 * Reads or writes the list as the archive directs; loading keeps the elements already there and
 * appends after them.
 */
#include "framework/foundation/CObList.h"

#include "framework/foundation/CArchive.h"

IMPLEMENT_SERIAL(CObList, CObject, 0)

void CObList::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<DWORD>(GetCount()));
    for (POSITION pos = GetHeadPosition(); pos != nullptr;) ar.WriteObject(GetNext(pos));
    return;
  }
  for (DWORD n = ar.ReadCount(); n > 0; --n) AddTail(ar.ReadObject(nullptr));
}
