// CGdiObject: base of the Win32 graphics objects (pens, brushes, regions,
// bitmaps, palettes, fonts). There are no system handles behind them: a
// created object is its own handle, and no map from handles to objects is kept.
#pragma once

#include "framework/foundation/CObject.h"
#include "framework/foundation/WinGdi.h"
#include "framework/foundation/WinTypes.h"

class CGdiObject : public CObject {
  DECLARE_DYNAMIC(CGdiObject)

 public:
  CGdiObject() : m_hHandle(nullptr) {}
  ~CGdiObject() override { m_hHandle = nullptr; }

  // The handle is the object.
  static CGdiObject* FromHandle(HGDIOBJ h) { return static_cast<CGdiObject*>(h); }

  BOOL Attach(HGDIOBJ h);
  HGDIOBJ Detach();
  // The handle, or null when called through a null object.
  HGDIOBJ GetSafeHandle() const;
  operator HGDIOBJ() const { return GetSafeHandle(); }
  // Clears the handle (the object itself stays); TRUE when one was set.
  BOOL DeleteObject();

  BOOL operator==(const CGdiObject& obj) const { return m_hHandle == obj.m_hHandle; }
  BOOL operator!=(const CGdiObject& obj) const { return m_hHandle != obj.m_hHandle; }
  // A null other object counts as a null handle.
  BOOL operator==(const CGdiObject* obj) const;
  BOOL operator!=(const CGdiObject* obj) const { return !(*this == obj); }

  BOOL UnrealizeObject() { return TRUE; }
  UINT GetObjectType() const { return 0; }

  // Describes nothing: 0.
  virtual int GetObject(int nCount, LPVOID lpObject) const;
  // Only pens and fonts make stock objects.
  virtual BOOL CreateStockObject(int nIndex);

  HGDIOBJ m_hHandle;
};

// TRUE for a null object pointer; kept out of line so that member functions
// called through a null pointer, as Win32 code does, can still test for it.
BOOL AfxIsNullObject(const void* p);

// Win32 colour (0x00BBGGRR) to the three fractions pens and brushes keep:
// each byte divided by 256, so full intensity is 0.99609375.
inline void AfxColorToFloats(COLORREF c, float* r, float* g, float* b) {
  *r = float(c & 0xFF) / 256.0f;
  *g = float((c >> 8) & 0xFF) / 256.0f;
  *b = float((c >> 16) & 0xFF) / 256.0f;
}

// The way back: each fraction times 256, truncated, kept to 8 bits.
inline COLORREF AfxFloatsToColor(float r, float g, float b) {
  auto byte = [](float f) { return DWORD(int(f * 256.0f)) & 0xFF; };
  return byte(r) | (byte(g) << 8) | (byte(b) << 16);
}
