/*
 * Looks up bitmaps and cursors by id in two maps and loads them on a miss. GetBitmap hands out
 * pointers the cache still owns, so callers must not delete them or use them after Clear.
 */
#include "midi-ui/CMCResManager.h"

#include "framework/windows/Win32Windows.h"

CMCResManager theResManager;

CBitmap* CMCResManager::GetBitmap(UINT id, CSize* size) {
  auto found = m_bitmaps.find(id);
  CMCBitmap* record = found == m_bitmaps.end() ? nullptr : found->second;
  if (record == nullptr) {
    record = new CMCBitmap;
    record->m_pBitmap = new CBitmap;
    BITMAP info = {};
    // The entry is stored after both the load and the size query succeed, so a failure leaves the
    // map untouched.
    if (!record->m_pBitmap->LoadBitmapA(id) || !record->m_pBitmap->GetBitmap(&info)) {
      delete record->m_pBitmap;
      delete record;
      return nullptr;
    }
    record->m_size = CSize(int(info.bmWidth), int(info.bmHeight));
    m_bitmaps[id] = record;
  }
  if (size != nullptr) *size = record->m_size;
  return record->m_pBitmap;
}

HCURSOR CMCResManager::GetCursor(UINT id) {
  auto found = m_cursors.find(id);
  if (found != m_cursors.end()) return found->second;
  HCURSOR cursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(UINT_PTR(id)));
  if (cursor != nullptr) m_cursors[id] = cursor;
  return cursor;
}

void CMCResManager::Clear() {
  for (auto& entry : m_bitmaps) {
    entry.second->m_pBitmap->DeleteObject();
    delete entry.second->m_pBitmap;
    delete entry.second;
  }
  m_bitmaps.clear();
  m_cursors.clear();
}
