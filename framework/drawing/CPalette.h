// CPalette: palettes exist as objects only; nothing creates one.
#pragma once

#include "framework/drawing/CGdiObject.h"

class CPalette : public CGdiObject {
  DECLARE_DYNAMIC(CPalette)

 public:
  // The base constructor sets the handle to null, so a new palette converts to a null HPALETTE.
  CPalette() = default;

  // Only the pointer type changes, so the handle must be the address of a CPalette.
  static CPalette* FromHandle(HPALETTE hPalette) { return reinterpret_cast<CPalette*>(hPalette); }
  operator HPALETTE() const { return static_cast<HPALETTE>(GetSafeHandle()); }

  // Not supported: FALSE or 0.
  BOOL CreatePalette(LPLOGPALETTE) { return FALSE; }
  BOOL CreateHalftonePalette(class CDC*) { return FALSE; }
  int GetEntryCount() { return 0; }
  // The caller's entry array is left unwritten.
  UINT GetPaletteEntries(UINT, UINT, LPPALETTEENTRY) const { return 0; }
  UINT SetPaletteEntries(UINT, UINT, LPPALETTEENTRY) { return 0; }
  UINT GetNearestPaletteIndex(COLORREF) const { return 0; }
};
