// The Win32 window functions on raw handles: a handle is a platform window
// or view; each function tells them apart first. Handle 0, and a handle
// whose window or view has been disposed, is never valid.
#pragma once

#include "framework/foundation/CRect.h"
#include "framework/foundation/Win32MessageCodes.h"
#include "framework/foundation/WinTypes.h"

BOOL IsWindow(HWND hWnd);
// Cursors: a handle is a CCursor. LoadCursorA takes the identifier from the
// name's low 16 bits (the bundle is ignored) and answers the cursor made for
// it, a theme cursor, or one read from its cursor file; null when none
// serves. SetCursor makes a cursor current and answers null.
HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName);
// The standard cursors the framework itself shows, as LoadCursorA's name.
#define IDC_ARROW reinterpret_cast<LPCSTR>(UINT_PTR(32512))
#define IDC_SIZENS reinterpret_cast<LPCSTR>(UINT_PTR(32645))
HCURSOR SetCursor(HCURSOR hCursor);
BOOL DestroyCursor(HCURSOR hCursor);
BOOL DestroyWindow(HWND hWnd);
HWND GetParent(HWND hWnd);
HWND GetWindow(HWND hWnd, UINT uCmd);
HWND GetNextWindow(HWND hWnd, UINT uCmd);
HWND GetTopWindow(HWND hWnd);
HWND GetLastActivePopup(HWND hWnd);
HWND GetActiveWindow();
BOOL IsChild(HWND hWndParent, HWND hWnd);
BOOL BringWindowToTop(HWND hWnd);
HWND GetFocus();
HWND SetFocus(HWND hWnd);
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
BOOL IsWindowEnabled(HWND hWnd);
HWND GetCapture();
HWND SetCapture(HWND hWnd);
BOOL ReleaseCapture();
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
int GetDlgCtrlID(HWND hWnd);
LONG GetWindowLong(HWND hWnd, int nIndex);
LONG SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong);
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
void AfxSetWindowText(HWND hWnd, LPCSTR lpszNew);
int ScrollWindowEx(HWND hWnd, int dx, int dy, LPCRECT prcScroll, LPCRECT prcClip, HRGN hrgnUpdate,
                   LPRECT prcUpdate, UINT flags);
BOOL SystemParametersInfoA(UINT uiAction, UINT uiParam, void* pvParam, UINT fWinIni);
int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw);
int GetScrollPos(HWND hWnd, int nBar);
BOOL GetScrollRange(HWND hWnd, int nBar, LPINT lpMinPos, LPINT lpMaxPos);
BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow);
BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw);
BOOL EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows);

// Functions with nothing to do here, and their fixed results.
LRESULT DefFrameProcA(HWND, HWND, UINT, WPARAM, LPARAM);
int TranslateAcceleratorA(HWND, HACCEL, void*);
BOOL TranslateMDISysAccel(HWND, void*);
BOOL IsDialogMessageA(HWND, void*);
int GetClassNameA(HWND, LPSTR, int);
int GetWindowTextA(HWND, LPSTR, int);
int GetWindowTextW(HWND, wchar_t*, int);
int GetWindowTextLengthA(HWND);
int GetWindowTextLengthW(HWND);
BOOL TrackMouseEvent(void*);
BOOL MapDialogRect(HWND, LPRECT);
void InitCommonControls();
BOOL IsMenu(HMENU hMenu);
BOOL CopyRect(LPRECT lprcDst, const RECT* lprcSrc);
// Issues the command through the platform's command path, as a menu item
// of that command would: the command event goes to the user-focus target.
void ProcessHICommand(UINT command);
