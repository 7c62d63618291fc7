// Basic Win32-named scalar types, handles and macros used throughout the
// framework and the code above it.
//
// The code was written for a 32-bit system: sizes that reach a file or a
// formula are fixed-width here (DWORD and LONG are 32 bits), while message
// parameters, results and handles are pointer-sized because they carry
// pointers.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int BOOL;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int INT;
typedef unsigned int UINT;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef short SHORT;
typedef unsigned short USHORT;
typedef char CHAR;
typedef unsigned char UCHAR;
typedef float FLOAT;
typedef double DOUBLE;
typedef void VOID;

typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef size_t SIZE_T;

// Message parameters and results carry pointers: pointer-sized.
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;

// 8-bit texts: the framework's text type is char.
typedef char TCHAR;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef char* LPTSTR;
typedef const char* LPCTSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef LONG* LPLONG;
typedef BOOL* LPBOOL;
typedef int* LPINT;
typedef UINT* LPUINT;
typedef WORD* LPWORD;

#ifndef _T
#define _T(x) x
#endif
#ifndef TEXT
#define TEXT(x) x
#endif

// Handles: distinct opaque pointer types so that they are not mixed up.
#define ORKENNA_DECLARE_HANDLE(name) \
  struct name##__;                   \
  typedef struct name##__* name
typedef void* HANDLE;
ORKENNA_DECLARE_HANDLE(HWND);
ORKENNA_DECLARE_HANDLE(HINSTANCE);
ORKENNA_DECLARE_HANDLE(HMENU);
ORKENNA_DECLARE_HANDLE(HDC);
ORKENNA_DECLARE_HANDLE(HGDIOBJ_);
ORKENNA_DECLARE_HANDLE(HPEN);
ORKENNA_DECLARE_HANDLE(HBRUSH);
ORKENNA_DECLARE_HANDLE(HFONT);
ORKENNA_DECLARE_HANDLE(HBITMAP);
ORKENNA_DECLARE_HANDLE(HRGN);
ORKENNA_DECLARE_HANDLE(HPALETTE);
ORKENNA_DECLARE_HANDLE(HICON);
ORKENNA_DECLARE_HANDLE(HCURSOR_);
ORKENNA_DECLARE_HANDLE(HACCEL);
ORKENNA_DECLARE_HANDLE(HKEY);
ORKENNA_DECLARE_HANDLE(HGLOBAL_);
typedef HANDLE HGDIOBJ;
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;
typedef HANDLE HLOCAL;
typedef HANDLE HGLOBAL;

typedef DWORD COLORREF;

#define RGB(r, g, b) \
  ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) ((BYTE)(rgb))
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))

#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xff))
#define MAKEWORD(a, b) ((WORD)(((BYTE)(((DWORD_PTR)(a)) & 0xff)) | ((WORD)((BYTE)(((DWORD_PTR)(b)) & 0xff))) << 8))
#define MAKELONG(a, b) ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff))) << 16))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))

// String-table identifiers travel as pointers below 0x10000.
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)
#define MAKEINTRESOURCE(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
// Resource types, for finding the module that holds a resource.
#define RT_CURSOR ((LPSTR)((ULONG_PTR)1))
#define RT_BITMAP ((LPSTR)((ULONG_PTR)2))
#define RT_STRING ((LPSTR)((ULONG_PTR)6))
#define RT_GROUP_CURSOR ((LPSTR)((ULONG_PTR)12))

