/*
 * Carries the Win32 message calls over to the platform's events, windows and views. Posting wraps
 * an MSG record in an event, which PeekMessage finds again in the current queue and unpacks;
 * sending and dispatching call the receiver directly. TranslateMessage links the two halves by
 * turning a key press into a posted WM_CHAR. The poster and the readers depend on the same event
 * class, kind and record size, so these must change together.
 */
#include "framework/windows/Win32Messages.h"

#include "framework/foundation/CConverter.h"
#include "framework/windows/CFrameWnd.h"
#include "framework/windows/CWinApp.h"
#include "framework/windows/CWnd.h"
#include "framework/windows/Win32Windows.h"
#include "platform/events/EventTarget.h"
#include "platform/windows/Handles.h"
#include "platform/windows/Keys.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!hWnd) return 0;
  if (plat::Window* w = plat::Window::fromHandle(PlatHandle(hWnd))) {
    plat::Event* e = plat::Event::create(plat::kEventClassCommand, plat::kEventCommandProcess, 0,
                                         plat::kEventAttributeUserEvent);
    plat::HICommand command;
    command.attributes = uint32_t(lParam);
    // For a window handle the message number travels as the command ID and lParam as the
    // attributes. The result is 1 whatever the handlers answered.
    command.commandID = msg;
    e->set(plat::kEventParamDirectObject, plat::typeHICommand, command);
    plat::EventTarget* target = w->target();
    // A handler may destroy the window during the send; the extra reference keeps the target until
    // the call returns.
    target->retain();
    plat::sendEventToEventTarget(e, target);
    target->release();
    e->release();
    return 1;
  }
  plat::View* v = plat::View::fromHandle(PlatHandle(hWnd));
  if (!v) return 0;
  // A control is reached through its ID in its window, not through the handle passed in, so the ID
  // must identify it there.
  HWND found = GetDlgItem(HandleOf(v->window()->handle()), v->id().id);
  CWnd* wnd = CWnd::FromHandle(found);
  return wnd ? wnd->SendMessage(msg, wParam, lParam) : 0;
}

BOOL MacPostMessageInternal(plat::EventQueue* queue, const MSG& record) {
  if (!queue) return FALSE;
  plat::Event* e = plat::Event::create(kEventClassPostedMessage, kEventPostedMessage, plat::currentEventTime());
  if (!e->setParameter(plat::kEventParamDirectObject, kEventClassPostedMessage, &record, sizeof record)) {
    e->release();
    return FALSE;
  }
  // A character gets the higher priority, so that the WM_CHAR made from a key press need not wait
  // behind messages posted at standard priority.
  BOOL ok = queue->post(e, record.message == WM_CHAR ? plat::Event::kPriorityHigh : plat::Event::kPriorityStandard);
  e->release();
  return ok;
}

BOOL PostThreadMessageA(DWORD, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The record has no window, so PeekMessage, which requires a matching non-null handle, passes
  // over it.
  CWinMessage record(nullptr, msg, wParam, lParam);
  return MacPostMessageInternal(plat::EventQueue::current(), record);
}

BOOL PostMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!hWnd) return PostThreadMessageA(0, msg, wParam, lParam);
  // The window object may be destroyed on the main thread while a worker
  // posts: its queue is looked up and posted to under the handle registry,
  // never read from the object.
  CWinMessage record(hWnd, msg, wParam, lParam);
  return CWnd::PostToWindowQueue(hWnd, record);
}

BOOL PostMessageW(HWND, UINT, WPARAM, LPARAM) { return 0; }

BOOL PeekMessageEventComparatorProc(plat::Event* e, HWND hWnd, UINT first, UINT last) {
  if (!e || e->eventClass() != kEventClassPostedMessage || e->kind() != kEventPostedMessage) return FALSE;
  MSG record;
  size_t size = 0;
  if (e->getParameter(plat::kEventParamDirectObject, kEventClassPostedMessage, &record, sizeof record, &size) !=
          plat::kNoErr ||
      size != sizeof record)
    return FALSE;
  if (!record.hwnd || record.hwnd != hWnd) return FALSE;
  // Two zeros accept any message; otherwise both ends are included, so WM_CHAR for both lets
  // through WM_CHAR alone.
  return (first == 0 && last == 0) || (record.message >= first && record.message <= last);
}

BOOL PeekMessage(MSG* out, HWND hWnd, UINT first, UINT last, UINT remove) {
  if (!out || !hWnd) return FALSE;
  plat::EventQueue* q = plat::EventQueue::current();
  plat::Event* found =
      q->find([&](plat::Event* e) { return PeekMessageEventComparatorProc(e, hWnd, first, last) != FALSE; });
  if (!found) return FALSE;
  if (found->getParameter(plat::kEventParamDirectObject, kEventClassPostedMessage, out, sizeof *out) != plat::kNoErr)
    return FALSE;
  // Without PM_REMOVE the event stays queued, and the same call would find it again.
  if (remove == PM_REMOVE) q->remove(found);
  return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  if (msg->hwnd) {
    // A window destroyed since the message was posted has no object any
    // more: the message is dropped (a command still takes the route below).
    if (CWnd* wnd = CWnd::FromHandle(msg->hwnd)) {
      LRESULT r = AfxCallWndProc(wnd, wnd->m_hWnd, msg->message, msg->wParam, msg->lParam);
      // A nonzero result counts as handled and ends the dispatch; with zero, a WM_COMMAND goes on
      // to the next receiver.
      if (r) return r;
    }
  }
  if (msg->message != WM_COMMAND) return 0;
  // The command route after the windows' own: the main frame's active
  // frame with its view and document, the main window, the application.
  if (LRESULT r = CFrameWnd::RouteCommandToActiveFrame(msg)) return r;
  if (CWnd* main = AfxGetMainWnd())
    if (LRESULT r = AfxCallWndProc(main, main->m_hWnd, msg->message, msg->wParam, msg->lParam)) return r;
  if (CWinApp* app = AfxGetApp())
    if (app->ProcessCommand(msg)) return 1;
  return 0;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN) return FALSE;
  plat::Event* current = CCmdTarget::GetCurrentEvent();
  if (current && current->eventClass() == plat::kEventClassKeyboard &&
      (current->kind() == plat::kEventRawKeyDown || current->kind() == plat::kEventRawKeyRepeat)) {
    char ch = 0;
    if (current->getParameter(plat::kEventParamKeyMacCharCodes, plat::typeChar, &ch, 1) != plat::kNoErr) return FALSE;
    // The character is widened as a signed byte, so 0xE9 is posted as -23.
    return PostMessageA(msg->hwnd, WM_CHAR, WPARAM(LONG(int8_t(ch))), msg->lParam);
  }
  // Without the key event: the character the key types in the current
  // keyboard layout.
  BYTE code = CConverter::MacKeyForVirtualKey(UINT(msg->wParam));
  // 255 stands for a virtual key that has no Mac key code.
  if (code == 255) return FALSE;
  uint32_t ch = plat::layoutCharacterForKeyCode(code);
  // WM_CHAR carries a single byte here, so a layout character above 0xFF is not posted. Unlike the
  // branch above, this value stays unsigned: 0xE9 is posted as 233.
  if (ch == 0 || ch > 0xFF) return FALSE;
  return PostMessageA(msg->hwnd, WM_CHAR, WPARAM(ch), msg->lParam);
}
