// The framework's helpers for activation, cursors, styles and modes that
// work on window objects and raw handles.
#pragma once

#include <cstdint>

#include "framework/foundation/WinTypes.h"

class CWnd;

// A button press on a disabled area (hit code HTERROR) of a window whose top
// window has an enabled last active pop-up that is not in front brings that
// pop-up forward: TRUE. Otherwise FALSE.
BOOL _AfxHandleSetCursor(CWnd* pWnd, UINT nHitTest, UINT nMsg);
// Tells the top-level parent of a window that is not a child, when the
// activation moves to or from another top-level window: WM_ACTIVATETOPLEVEL
// with the state and the address of the pair (this window, the other).
void _AfxHandleActivate(CWnd* pWnd, WPARAM nState, CWnd* pWndOther);
// new = (old & ~dwRemove) | dwAdd of the style word nStyleOffset; FALSE when
// unchanged. Position flags, when given, go to SetWindowPos with no move,
// size, z-order change or activation.
BOOL _AfxModifyStyle(HWND hWnd, int nStyleOffset, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
// Closes the list of a combo box (the focus, or the focus's parent) that is
// not hWndRcvr.
void AfxCancelModes(HWND hWndRcvr);
// A pop-up button is the combo box of this platform; the style is not read.
BOOL _AfxIsComboBoxControl(HWND hWnd, UINT nStyle);
// Windows have no class names here: only an empty name matches.
BOOL _AfxCompareClassName(HWND hWnd, LPCSTR lpszClassName);
// Sends the framework's selection-changed event ('Cntl' 'SelC', the view as
// direct object, the list index when given) to the control view's target;
// the event bridge turns it into WM_MAC_SELCHANGED for the control's object.
void AfxSendSelChangedEvent(HWND hView, double time, int64_t index = 0);
