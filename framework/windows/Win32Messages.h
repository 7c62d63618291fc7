// The Win32 message functions. A sent message to a window becomes a command
// event handled at once; a posted message travels as a 'Msg '/'MsgR' event
// carrying the whole record on the event queue of the thread that created
// the window object (character messages at high priority) and is the only
// way other threads reach windows. A post to a handle without a window
// object, or to a window since destroyed, is refused or dropped.
#pragma once

#include "framework/foundation/WinMessage.h"
#include "framework/foundation/WinTypes.h"
#include "platform/events/Event.h"
#include "framework/windows/PostedMessage.h"
#include "platform/events/EventQueue.h"

LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessageW(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageA(DWORD idThread, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL MacPostMessageInternal(plat::EventQueue* queue, const MSG& record);
BOOL PeekMessageEventComparatorProc(plat::Event* event, HWND hWnd, UINT first, UINT last);
BOOL PeekMessage(MSG* out, HWND hWnd, UINT first, UINT last, UINT remove);
LRESULT DispatchMessage(const MSG* msg);
BOOL TranslateMessage(const MSG* msg);
