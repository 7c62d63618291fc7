// Small Win32 memory and system services: movable-memory handles, raw
// allocation, MulDiv, the string class's counters, the tick count, sleeping,
// the beep and the system colours.
#pragma once

#include <cstring>

#include "framework/foundation/WinTypes.h"

// Local memory handles. A handle points at a record holding the data pointer
// and the size; LocalLock answers the data pointer.
#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)

HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes);
HLOCAL LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags);
LPVOID LocalLock(HLOCAL hMem);
BOOL LocalUnlock(HLOCAL hMem);   // 0, no effect
SIZE_T LocalSize(HLOCAL hMem);
HLOCAL LocalFree(HLOCAL hMem);   // null

// Raw allocation: a zero-filled array; the address, type and protection
// arguments are not used.
#define MEM_COMMIT 0x00001000
#define MEM_RESERVE 0x00002000
#define MEM_DECOMMIT 0x00004000
#define MEM_RELEASE 0x00008000
#define PAGE_NOACCESS 0x01
#define PAGE_READONLY 0x02
#define PAGE_READWRITE 0x04

LPVOID VirtualAlloc(LPVOID lpAddress, SIZE_T dwSize, DWORD flAllocationType, DWORD flProtect);
BOOL VirtualFree(LPVOID lpAddress, SIZE_T dwSize, DWORD dwFreeType);
BOOL VirtualProtect(LPVOID lpAddress, SIZE_T dwSize, DWORD flNewProtect, LPDWORD lpflOldProtect);
void GlobalPageLock(HGLOBAL hMem);    // no effect
void GlobalPageUnlock(HGLOBAL hMem);  // no effect

inline void ZeroMemory(void* p, SIZE_T n) { std::memset(p, 0, n); }
inline void CopyMemory(void* d, const void* s, SIZE_T n) { std::memcpy(d, s, n); }

// a * b / c from the 64-bit product, rounded to the nearest integer with
// halves away from zero; -1 when c is 0.
int MulDiv(int nNumber, int nNumerator, int nDenominator);

// Add or subtract one and answer the new value. Plain, non-atomic updates.
LONG _InterlockedIncrement(LONG* p);
LONG _InterlockedDecrement(LONG* p);

DWORD GetLastError();  // always 0

// Milliseconds since an arbitrary fixed moment (a monotonic clock), wrapping
// at 32 bits.
DWORD GetTickCount();
void Sleep(DWORD dwMilliseconds);

// Rings the terminal bell when standard error is a terminal; TRUE.
BOOL MessageBeep(UINT uType);

// System colours (COLORREF, 0x00BBGGRR).
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_BTNSHADOW 16
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22

DWORD GetSysColor(int nIndex);
int GetSystemMetrics(int nIndex);  // always 0
COLORREF GetNearestColor(HDC hdc, COLORREF color);  // the colour unchanged

LONG CoInitialize(LPVOID pvReserved);  // 0, no effect
void CoUninitialize();
