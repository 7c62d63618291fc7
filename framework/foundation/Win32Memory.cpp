#include "framework/foundation/Win32Memory.h"

#include <cmath>

#include "platform/system/Beep.h"
#include "platform/system/Clock.h"

namespace {

// The record a local memory handle points at. Both fields are pointer-sized.
struct LocalHandleRecord {
  BYTE* pData;
  SIZE_T nSize;
};

LocalHandleRecord* Record(HLOCAL hMem) { return static_cast<LocalHandleRecord*>(hMem); }

}  // namespace

HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes) {
  auto* rec = new LocalHandleRecord;
  rec->pData = (uFlags & LMEM_ZEROINIT) ? new BYTE[uBytes]() : new BYTE[uBytes];
  rec->nSize = uBytes;
  return rec;
}

HLOCAL LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags) {
  LocalHandleRecord* rec = Record(hMem);
  if (rec == nullptr || uBytes == rec->nSize) return hMem;
  BYTE* pNew = new BYTE[uBytes];
  SIZE_T nKeep = uBytes < rec->nSize ? uBytes : rec->nSize;
  if (nKeep != 0) std::memcpy(pNew, rec->pData, nKeep);
  if ((uFlags & LMEM_ZEROINIT) && uBytes > nKeep) std::memset(pNew + nKeep, 0, uBytes - nKeep);
  delete[] rec->pData;
  rec->pData = pNew;
  rec->nSize = uBytes;
  return hMem;
}

LPVOID LocalLock(HLOCAL hMem) { return hMem ? Record(hMem)->pData : nullptr; }

BOOL LocalUnlock(HLOCAL) { return 0; }

SIZE_T LocalSize(HLOCAL hMem) { return hMem ? Record(hMem)->nSize : 0; }

HLOCAL LocalFree(HLOCAL hMem) {
  if (LocalHandleRecord* rec = Record(hMem)) {
    delete[] rec->pData;
    delete rec;
  }
  return nullptr;
}

LPVOID VirtualAlloc(LPVOID, SIZE_T dwSize, DWORD, DWORD) { return new BYTE[dwSize](); }

BOOL VirtualFree(LPVOID lpAddress, SIZE_T, DWORD) {
  delete[] static_cast<BYTE*>(lpAddress);
  return TRUE;
}

BOOL VirtualProtect(LPVOID, SIZE_T, DWORD, LPDWORD) { return TRUE; }

void GlobalPageLock(HGLOBAL) {}

void GlobalPageUnlock(HGLOBAL) {}

int MulDiv(int nNumber, int nNumerator, int nDenominator) {
  if (nDenominator == 0) return -1;
  int64_t product = static_cast<int64_t>(nNumber) * nNumerator;
  double q = static_cast<double>(product) / nDenominator;
  // std::round rounds halves away from zero.
  return static_cast<int>(static_cast<int64_t>(std::round(q)));
}

// Atomic: strings share their buffers through these counts, and strings
// cross threads (a worker posts its progress text to a window).
LONG _InterlockedIncrement(LONG* p) { return __atomic_add_fetch(p, 1, __ATOMIC_ACQ_REL); }

LONG _InterlockedDecrement(LONG* p) { return __atomic_sub_fetch(p, 1, __ATOMIC_ACQ_REL); }

DWORD GetLastError() { return 0; }

DWORD GetTickCount() {
  // Milliseconds of the platform's clock, wrapping as the 32-bit count does.
  return static_cast<DWORD>(static_cast<uint64_t>(plat::Clock::current()->now() * 1000.0));
}

void Sleep(DWORD dwMilliseconds) { plat::Clock::current()->sleep(dwMilliseconds / 1000.0); }

BOOL MessageBeep(UINT) {
  plat::Beep();
  return TRUE;
}

namespace {

// The desktop theme's colours, fixed to a light theme of our own.
constexpr COLORREF kThemeHighlight = RGB(0x35, 0x84, 0xE4);   // selection background
constexpr COLORREF kThemeButtonFace = RGB(0xF0, 0xF0, 0xF0);  // dialog and button face
constexpr COLORREF kThemeButtonShadow = RGB(0xA0, 0xA0, 0xA0);
constexpr COLORREF kThemeButtonText = RGB(0x00, 0x00, 0x00);
constexpr COLORREF kThemeLight = RGB(0xFF, 0xFF, 0xFF);

}  // namespace

DWORD GetSysColor(int nIndex) {
  switch (nIndex) {
    case COLOR_WINDOW: return 0xFFFFFF;
    case COLOR_APPWORKSPACE: return 0xEBEBEB;
    case COLOR_HIGHLIGHT: return kThemeHighlight;
    case COLOR_BTNFACE: return kThemeButtonFace;
    case COLOR_BTNSHADOW: return kThemeButtonShadow;
    case COLOR_GRAYTEXT: return 0xC0C0C0;
    case COLOR_BTNTEXT: return kThemeButtonText;
    case COLOR_3DLIGHT: return kThemeLight;
    default: return 0;
  }
}

int GetSystemMetrics(int) { return 0; }

COLORREF GetNearestColor(HDC, COLORREF color) { return color; }

LONG CoInitialize(LPVOID) { return 0; }

void CoUninitialize() {}
