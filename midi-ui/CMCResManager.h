// CMCResManager: the bitmap cache of the console's skinned controls. A
// bitmap is loaded from the application's bitmap table on its first request
// and shared by every control that asks for its id; a bitmap that does not
// load is not cached, so that a later request tries again. Clear (and the
// destructor) frees them all. One cache per process, theResManager. Main
// thread only.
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
  void Clear();
  size_t GetCount() const { return m_bitmaps.size(); }

 private:
  std::map<UINT, CMCBitmap*> m_bitmaps;
};

extern CMCResManager theResManager;
