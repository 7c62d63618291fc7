// The Win32 string-table and message-box functions, and the resource
// functions that the Win32 surface keeps.
//
// Texts come from the bundle's string table "Strings", keyed by the decimal
// identifier; an identifier the table lacks reads as its own digits. Message
// boxes are the platform's standard alerts.
#pragma once

#include "framework/foundation/WinTypes.h"

// Button sets (type & MB_TYPEMASK).
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_TYPEMASK 0x0000000Fu

// Icons (type & MB_ICONMASK).
#define MB_ICONHAND 0x00000010u
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x000000F0u

#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u

// Answers.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// String identifiers of the button titles.
#define AFX_IDS_BUTTON_IGNORE 24598
#define AFX_IDS_BUTTON_RETRY 24599
#define AFX_IDS_BUTTON_ABORT 24600
#define AFX_IDS_BUTTON_YES 24601
#define AFX_IDS_BUTTON_NO 24602
#define AFX_IDS_BUTTON_CANCEL 24603
#define AFX_IDS_BUTTON_OK 24604

// Copies the text of string `uID` into lpBuffer (at most cchBufferMax bytes
// with the terminator) and returns its length in bytes. The text goes in as
// UTF-8 when it fits, else in the application's text encoding when that
// fits; when neither fits the buffer holds an empty text and 0 is returned.
// The instance is not used: the main bundle is always read.
int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);
int LoadStringW(HINSTANCE hInstance, UINT uID, wchar_t* lpBuffer, int cchBufferMax);  // 0

// A modal alert; the Win32 answer of the button hit, or 0 (no alert shown)
// for a button set outside the six or a text that cannot be read. A caption
// becomes the alert's message and the text its informative text; without a
// caption the text is the message. The window is not used.
int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
int MessageBoxW(HWND hWnd, const wchar_t* lpText, const wchar_t* lpCaption, UINT uType);  // 0

// The instance that holds resources: the main bundle, the only one.
HINSTANCE AfxFindResourceHandle(LPCSTR lpszName, LPCSTR lpszType);

// Kept for the Win32 surface: each does nothing and returns 0. Bitmaps are
// loaded by the bitmap classes, not here.
HBITMAP LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName);
HBITMAP LoadBitmapW(HINSTANCE hInstance, const wchar_t* lpBitmapName);
LPVOID LockResource(HGLOBAL hResData);
BOOL UnlockResource(HGLOBAL hResData);
BOOL DestroyIcon(HICON hIcon);
HMODULE GetModuleHandleA(LPCSTR lpModuleName);
HMODULE GetModuleHandleW(const wchar_t* lpModuleName);
HMODULE LoadLibraryA(LPCSTR lpLibFileName);
HMODULE LoadLibraryW(const wchar_t* lpLibFileName);
