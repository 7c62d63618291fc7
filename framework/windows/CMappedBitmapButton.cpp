// CMappedBitmapButton: loading the four pictures by identifier.
#include "framework/windows/CMappedBitmapButton.h"

#include "platform/graphics/Image.h"

// All four slots are emptied before loading, so an identifier of 0, a null ids or a failed load
// leaves its slot without the earlier picture.
bool CMappedBitmapButton::LoadMappedBitmaps(const unsigned int ids[4]) {
  CBitmap* bitmaps[4] = {&m_bitmap, &m_bitmapSel, &m_bitmapFocus, &m_bitmapDisabled};
  int loaded = 0;
  for (int i = 0; i < 4; ++i) {
    bitmaps[i]->DeleteObject();
    bitmaps[i]->Mac_CreateBitmap(static_cast<plat::Image*>(nullptr));
    if (ids != nullptr && ids[i] != 0 && bitmaps[i]->LoadMappedBitmap(ids[i])) ++loaded;
  }
  return loaded == 4;
}

bool CMappedBitmapButton::AutoLoadMapped(UINT id, const unsigned int ids[4], CWnd* parent) {
  if (!SubclassDlgItem(id, parent)) return false;
  LoadMappedBitmaps(ids);
  // The count from LoadMappedBitmaps is ignored: the other three pictures are optional, but
  // SizeToContent needs the up picture.
  if (m_bitmap.GetImage() == nullptr) return false;
  SizeToContent();
  return true;
}
