// CMCResManager: the bitmap and cursor cache of the console's skinned
// controls. A bitmap or cursor is loaded from the application's resources on
// its first request and shared by every control that asks for its id; one
// that does not load is not cached, so that a later request tries again.
// Clear (and the destructor) frees the bitmaps and forgets the cursors (the
// application's cursor table owns those). One cache per process,
// theResManager. Main thread only.
#pragma once

#include <map>

#include "framework/drawing/CBitmap.h"
#include "framework/foundation/WinTypes.h"

struct CMCBitmap {
  CBitmap* m_pBitmap = nullptr;  // owned by the cache
  CSize m_size;
};

class CMCResManager {
 public:
  CMCResManager() = default;
  ~CMCResManager() { Clear(); }
  CMCResManager(const CMCResManager&) = delete;
  CMCResManager& operator=(const CMCResManager&) = delete;

  // The cached bitmap of the id (its size into size when given); null when
  // it does not load.
  CBitmap* GetBitmap(UINT id, CSize* size);
  // The cached cursor of the id; null when it does not load.
  HCURSOR GetCursor(UINT id);
  void Clear();
  size_t GetCount() const { return m_bitmaps.size(); }

 private:
  std::map<UINT, CMCBitmap*> m_bitmaps;
  std::map<UINT, HCURSOR> m_cursors;
};

extern CMCResManager theResManager;
