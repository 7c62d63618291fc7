// The Win32 clipboard functions over the process's clipboard object
// (CMacPasteboard). Two formats exist: text (CF_TEXT), carried as UTF-8 plain
// text, and pictures (CF_BITMAP), carried as TIFF. A text handle is a local
// memory handle; a picture handle is a platform image (plat::Image*).
// Putting data needs EmptyClipboard first: the process must own the
// clipboard. Main thread only.
#pragma once

#include "framework/foundation/WinTypes.h"

#define CF_TEXT 1
#define CF_BITMAP 8

// Makes the clipboard object when there is none; TRUE when it exists. The
// window is not used.
BOOL OpenClipboard(HWND hWndNewOwner);
BOOL CloseClipboard();  // TRUE, no effect
// Empties the clipboard and makes the process its owner.
BOOL EmptyClipboard();
// CF_TEXT: a local memory handle holding zero-terminated text (UTF-8, else
// the application's encoding); CF_BITMAP: an image. The handle on success
// (the caller keeps it), else 0.
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem);
// CF_TEXT: a new local memory handle with the UTF-8 text and no terminator;
// CF_BITMAP: a new image (release it). 0 when there is none.
HANDLE GetClipboardData(UINT uFormat);
BOOL IsClipboardFormatAvailable(UINT format);
UINT RegisterClipboardFormat(LPCSTR lpszFormat);  // 0: no new formats
