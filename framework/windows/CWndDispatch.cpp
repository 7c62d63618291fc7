// CWnd: the window procedure's search of the message map and the call of a
// handler by its kind; the reflection of notifications to the control they
// are about, and the defaults that reflect; the command-UI update of a
// window's children.
#include "framework/drawing/CDC.h"
#include "framework/windows/AfxWindowHelpers.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CMenu.h"
#include "framework/windows/Win32Messages.h"
#include "framework/windows/Win32Windows.h"
#include "framework/windows/CWnd.h"

namespace {

// One remembered message map search. The message and the map together are the key, and a null
// entry records that the search found no handler.
struct CacheSlot {
  UINT message;
  const AFX_MSGMAP_ENTRY* entry;
  const AFX_MSGMAP* map;
};
// Shared by the windows of all classes, one slot per index. Two keys that fall on the same index
// simply replace each other, which costs a new search but never gives a wrong handler, because
// both parts of the key are compared.
CacheSlot g_cache[512];

// The casts to short keep coordinates left of or above the origin negative: 0x0014FFF6 gives x -10
// and y 20.
CPoint pointOf(LPARAM l) { return CPoint(short(LOWORD(l)), short(HIWORD(l))); }

// Gives a stored handler pointer the type it is to be called with. The entry's nSig decides which
// type that is; calling through a type other than the handler's own is undefined behaviour, so a
// case in the switch and its handlers' signature must change together.
template <class F>
F as(AFX_PMSG p) {
  return AfxMemberCast<F>(p);
}

CDC* dcOf(WPARAM w) { return CDC::FromHandle(reinterpret_cast<HDC>(w)); }

// The window object of a colour record's handle. A handle without one gets
// a plain object tied to it for the call only (UntieStandIn), so that
// nothing is destroyed with it.
CWnd* colourTarget(HWND h, CWnd& standIn) {
  // standIn is touched only when the handle has no object of its own, and a null handle is not
  // tied at all. untieStandIn tests the same m_hWnd, which keeps the two in step.
  if (CWnd* w = CWnd::FromHandle(h)) return w;
  standIn.m_hWnd = h;
  if (h) standIn.RememberPtrToProperty();
  return &standIn;
}

// Has to run after the handler returns and before standIn is destroyed. If colourTarget found a
// real object, standIn has no handle and nothing happens here.
void untieStandIn(CWnd& standIn) {
  if (standIn.m_hWnd) standIn.RemovePtrFromProperty();
  standIn.m_hWnd = nullptr;
}

}  // namespace

// The slots hold raw pointers into message maps. Once cleared, their map is null, so the next
// message for a real map is searched afresh.
void CWnd::AfxResetMsgCache() {
  for (CacheSlot& s : g_cache) s = CacheSlot{0, nullptr, nullptr};
}

// Returns TRUE when the message was handled, with the answer in *pResult if the caller passed one.
// On FALSE *pResult is left untouched here. Commands and notifications branch off to OnCommand and
// OnNotify; the rest are looked up in the message map and called according to nSig.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT result = 0;
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam)) return FALSE;
    if (pResult) *pResult = 1;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr || !hdr->hwndFrom) return FALSE;
    if (!OnNotify(wParam, lParam, &result)) return FALSE;
    if (pResult) *pResult = result;
    return TRUE;
  }
  // The activation helper only adds its work, and the message still goes on to the map. The cursor
  // helper below can instead end the handling with result 1.
  if (message == WM_ACTIVATE) _AfxHandleActivate(this, wParam, FromHandle(reinterpret_cast<HWND>(lParam)));
  // The hit-test code is signed: HTERROR comes as 0xFFFE and must be widened as -2.
  if (message == WM_SETCURSOR && _AfxHandleSetCursor(this, UINT(short(LOWORD(lParam))), HIWORD(lParam))) {
    if (pResult) *pResult = 1;
    return TRUE;
  }
  const AFX_MSGMAP* map = GetMessageMap();
  // The low nine bits of map address and message pick one of the 512 slots. For a map at 0x1230
  // and message 0x0005 that is 0x030 ^ 0x005, slot 0x035.
  CacheSlot& slot = g_cache[(reinterpret_cast<uintptr_t>(map) ^ message) & 0x1FF];
  const AFX_MSGMAP_ENTRY* e = nullptr;
  if (slot.message == message && slot.map == map) {
    e = slot.entry;
    // A remembered miss ends here, so messages a class doesn't handle cost no walk through its
    // base maps.
    if (!e) return FALSE;
  } else {
    slot.message = message;
    slot.map = map;
    // The walk goes from the class's own map to its bases and stops at the first match, which is
    // how a derived handler takes precedence over an inherited one.
    for (const AFX_MSGMAP* m = map; m && !e; m = m->pBaseMap) {
      if (message < 0xC000) {
        e = AfxFindMessageEntry(m->lpEntries, message, 0, 0);
      } else {
        // Numbers from 0xC000 belong to RegisterWindowMessage and are known only at run time. Such
        // entries carry 0xC000 as their message, and nSig holds the address of the variable with
        // the real number, so each candidate has to be read through that address.
        for (const AFX_MSGMAP_ENTRY* x = m->lpEntries; x && x->nSig != AfxSig_end; ++x)
          if (x->nMessage == 0xC000 && x->nCode == 0 && x->nID == 0 && *reinterpret_cast<const UINT*>(x->nSig) == message) {
            e = x;
            break;
          }
      }
    }
    // Stored even when null, which is what makes the early return for a remembered miss work.
    slot.entry = e;
    if (!e) return FALSE;
  }
  AFX_PMSG pfn = e->pfn;
  // Registered messages must leave before the switch, because their nSig is an address and not a
  // handler kind. They share one signature taking both parameters whole.
  if (message >= 0xC000) {
    result = (this->*as<LRESULT (CWnd::*)(WPARAM, LPARAM)>(pfn))(wParam, lParam);
    if (pResult) *pResult = result;
    return TRUE;
  }
  const UINT lo = LOWORD(wParam), hi = HIWORD(wParam);
  switch (e->nSig) {
    // Kinds with the same handler signature share a case; the distinct numbers make no difference
    // to the call.
    case AfxSig_b_W: case AfxSig_b_W3: case AfxSig_b_W4: case AfxSig_b_W24: case AfxSig_b_W25:
      result = (this->*as<BOOL (CWnd::*)(WPARAM)>(pfn))(wParam);
      break;
    case AfxSig_b_D:
      result = (this->*as<BOOL (CWnd::*)(CDC*)>(pfn))(dcOf(wParam));
      break;
    case AfxSig_v_D:
      (this->*as<void (CWnd::*)(CDC*)>(pfn))(dcOf(wParam));
      break;
    case AfxSig_hbr_DWW: {
      // lParam points to a record that carries the device context, the control and its type
      // together. The brush handle the handler returns becomes the message result.
      const AFX_CTLCOLOR* record = reinterpret_cast<const AFX_CTLCOLOR*>(lParam);
      if (!record) return FALSE;
      CDC dc(nullptr, record->hDC);
      CWnd standIn;
      CWnd* control = colourTarget(record->hWnd, standIn);
      result = reinterpret_cast<LRESULT>(
          (this->*as<HBRUSH (CWnd::*)(CDC*, CWnd*, UINT)>(pfn))(&dc, control, record->nCtlType));
      // Only now, after the handler has finished with the object, may the tie to the handle be
      // dropped.
      untieStandIn(standIn);
      break;
    }
    // The form used for reflected colour messages: the control handles its own colour, so no
    // window is passed. ReflectChildNotify builds the record read here.
    case AfxSig_hbr_DW: {
      const AFX_CTLCOLOR* record = reinterpret_cast<const AFX_CTLCOLOR*>(lParam);
      if (!record) return FALSE;
      CDC dc(nullptr, record->hDC);
      result = reinterpret_cast<LRESULT>((this->*as<HBRUSH (CWnd::*)(CDC*, UINT)>(pfn))(&dc, record->nCtlType));
      break;
    }
    case AfxSig_b_WWW:
      result = (this->*as<BOOL (CWnd::*)(CWnd*, UINT, UINT)>(pfn))(FromHandle(reinterpret_cast<HWND>(wParam)),
                                                                    LOWORD(lParam), HIWORD(lParam));
      break;
    case AfxSig_b_WL:
      result = (this->*as<BOOL (CWnd::*)(CWnd*, LPARAM)>(pfn))(FromHandle(reinterpret_cast<HWND>(wParam)), lParam);
      break;
    // BOOL is an int, so both kinds can be called through the one int signature.
    case AfxSig_b_L: case AfxSig_i_L:
      result = (this->*as<int (CWnd::*)(LPARAM)>(pfn))(lParam);
      break;
    case AfxSig_i_WWW:
      result = (this->*as<int (CWnd::*)(UINT, CWnd*, UINT)>(pfn))(lo, FromHandle(reinterpret_cast<HWND>(lParam)), hi);
      break;
    case AfxSig_i_ww:
      result = (this->*as<int (CWnd::*)(UINT, UINT)>(pfn))(lo, hi);
      break;
    case AfxSig_i_WWW_2:
      result = (this->*as<int (CWnd::*)(CWnd*, UINT, UINT)>(pfn))(FromHandle(reinterpret_cast<HWND>(wParam)),
                                                                   LOWORD(lParam), HIWORD(lParam));
      break;
    case AfxSig_l_wl:
      result = (this->*as<LRESULT (CWnd::*)(WPARAM, LPARAM)>(pfn))(wParam, lParam);
      break;
    case AfxSig_l_wl44:
      result = (this->*as<int (CWnd::*)(WPARAM, LPARAM)>(pfn))(wParam, lParam);
      break;
    case AfxSig_v_v:
      (this->*as<void (CWnd::*)()>(pfn))();
      break;
    case AfxSig_v_w:
      (this->*as<void (CWnd::*)(UINT_PTR)>(pfn))(wParam);
      break;
    case AfxSig_v_wl:
      (this->*as<void (CWnd::*)(BOOL, UINT)>(pfn))(BOOL(wParam), UINT(lParam));
      break;
    case AfxSig_v_wl27:
      (this->*as<void (CWnd::*)(UINT, LPARAM)>(pfn))(UINT(wParam), lParam);
      break;
    case AfxSig_v_wl42: case AfxSig_v_wl47:
      (this->*as<void (CWnd::*)(WPARAM, LPARAM)>(pfn))(wParam, lParam);
      break;
    case AfxSig_v_ww:
      (this->*as<void (CWnd::*)(UINT, UINT)>(pfn))(lo, hi);
      break;
    // Signed halves of lParam, for positions that may be negative. AfxSig_v_ii40 below has the
    // same handler signature but takes its numbers from wParam.
    case AfxSig_v_ii:
      (this->*as<void (CWnd::*)(int, int)>(pfn))(short(LOWORD(lParam)), short(HIWORD(lParam)));
      break;
    case AfxSig_v_www:
      (this->*as<void (CWnd::*)(UINT, UINT, UINT)>(pfn))(UINT(wParam), LOWORD(lParam), HIWORD(lParam));
      break;
    // The halves are widened without a sign, unlike in AfxSig_v_ii: 40000 stays 40000 here and
    // would become -25536 there.
    case AfxSig_v_www_2:
      (this->*as<void (CWnd::*)(UINT, int, int)>(pfn))(UINT(wParam), LOWORD(lParam), HIWORD(lParam));
      break;
    case AfxSig_v_wW:
      (this->*as<void (CWnd::*)(UINT, CWnd*)>(pfn))(UINT(wParam), FromHandle(reinterpret_cast<HWND>(lParam)));
      break;
    case AfxSig_b_v: case AfxSig_b_v37: case AfxSig_b_v46:
      result = (this->*as<BOOL (CWnd::*)()>(pfn))();
      break;
    // The flag is worked out, not sent: it is true if the window named in lParam is this one. That
    // window is also passed first, followed by the one from wParam.
    case AfxSig_v_bWW:
      (this->*as<void (CWnd::*)(BOOL, CWnd*, CWnd*)>(pfn))(reinterpret_cast<HWND>(lParam) == m_hWnd,
                                                           FromHandle(reinterpret_cast<HWND>(lParam)),
                                                           FromHandle(reinterpret_cast<HWND>(wParam)));
      break;
    // The two kinds differ only in where the handle travels: wParam for AfxSig_v_W, lParam for the
    // other.
    case AfxSig_v_W: case AfxSig_v_W2:
      (this->*as<void (CWnd::*)(CWnd*)>(pfn))(
          FromHandle(reinterpret_cast<HWND>(e->nSig == AfxSig_v_W ? wParam : WPARAM(lParam))));
      break;
    case AfxSig_v_Www:
      (this->*as<void (CWnd::*)(CWnd*, UINT, UINT)>(pfn))(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam),
                                                          HIWORD(lParam));
      break;
    case AfxSig_v_WP:
      (this->*as<void (CWnd::*)(CWnd*, CPoint)>(pfn))(FromHandle(reinterpret_cast<HWND>(wParam)), pointOf(lParam));
      break;
    case AfxSig_v_WL:
      (this->*as<void (CWnd::*)(CWnd*, LPARAM)>(pfn))(FromHandle(reinterpret_cast<HWND>(wParam)), lParam);
      break;
    case AfxSig_v_wWb:
      (this->*as<void (CWnd::*)(UINT, CWnd*, BOOL)>(pfn))(lo, FromHandle(reinterpret_cast<HWND>(lParam)), BOOL(hi));
      break;
    // The sender may be an object of another class, so the CScrollBar type is nominal. OnHScroll
    // and OnVScroll turn the pointer back into a CWnd before using it.
    case AfxSig_v_iiW:
      (this->*as<void (CWnd::*)(UINT, int, CScrollBar*)>(pfn))(
          UINT(short(lo)), short(hi), reinterpret_cast<CScrollBar*>(FromHandle(reinterpret_cast<HWND>(lParam))));
      break;
    case AfxSig_v_ii40:
      (this->*as<void (CWnd::*)(int, int)>(pfn))(short(lo), short(hi));
      break;
    case AfxSig_v_l: case AfxSig_v_l48:
      (this->*as<void (CWnd::*)(LPARAM)>(pfn))(lParam);
      break;
    case AfxSig_v_wl43:
      // An entry may have no function. The message then still counts as handled, with result 1.
      if (pfn) (this->*as<void (CWnd::*)(WPARAM, LPARAM)>(pfn))(wParam, lParam);
      result = 1;
      break;
    case AfxSig_v_wl51:
      (this->*as<void (CWnd::*)(UINT, LPRECT)>(pfn))(UINT(wParam), reinterpret_cast<LPRECT>(lParam));
      // The handler returns nothing, so the result that reports the message as processed is set
      // here.
      result = 1;
      break;
    case AfxSig_l_p:
      result = (this->*as<LRESULT (CWnd::*)(CPoint)>(pfn))(pointOf(lParam));
      break;
    case AfxSig_v_wwl:
      (this->*as<void (CWnd::*)(UINT, UINT, LPARAM)>(pfn))(lo, hi, lParam);
      break;
    case AfxSig_v_wp:
      (this->*as<void (CWnd::*)(UINT, CPoint)>(pfn))(UINT(wParam), pointOf(lParam));
      break;
    case AfxSig_b_wsp:
      result = (this->*as<BOOL (CWnd::*)(UINT, short, CPoint)>(pfn))(
          lo, short(hi), CPoint(LONG(LOWORD(lParam)), LONG(HIWORD(lParam))));
      // A handler that returns 0 has declined the message, so the caller is told it is unhandled
      // and can pass it on.
      if (!result) return FALSE;
      break;
    case AfxSig_l_v:
      result = (this->*as<LRESULT (CWnd::*)()>(pfn))();
      // Here the sense is reversed: 0 means done, and any other value hands the message back as
      // unhandled.
      if (result != 0) return FALSE;
      break;
    // The menu kinds: a menu handle has no menu object (CMenu::FromHandle).
    case AfxSig_l_www:
      result = (this->*as<LRESULT (CWnd::*)(UINT, UINT, CMenu*)>(pfn))(lo, hi, CMenu::FromHandle(reinterpret_cast<HMENU>(lParam)));
      break;
    case AfxSig_v_M:
      (this->*as<void (CWnd::*)(CMenu*)>(pfn))(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)));
      break;
    case AfxSig_v_Mwb:
      (this->*as<void (CWnd::*)(CMenu*, UINT, BOOL)>(pfn))(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)),
                                                           LOWORD(lParam), BOOL(HIWORD(lParam)));
      break;
    default:
      // Command kinds count as handled with result 0.
      break;
  }
  // Handlers without a return value arrive here with result still 0, except for the kinds that set
  // 1 themselves.
  if (pResult) *pResult = result;
  return TRUE;
}

// ---- Reflection ------------------------------------------------------------------

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // The point where a message sent to the parent is offered to the control it concerns.
  // OnCtlColor, OnDrawItem and SendChildNotifyLastMsg all deliver through it.
  return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Offers the parent's message to this control's own message map under a number raised by 0xBC00,
// so that a control can tell a reflected message from one of its own. WM_HSCROLL, 0x0114, is
// looked up as 0xBD14.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  switch (message) {
    case WM_NOTIFY: {
      NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
      if (!hdr) return FALSE;
      AFX_NOTIFY notify = {pResult, hdr};
      // The high word is the raised WM_NOTIFY, the low word the notification code; the ID is 0
      // because the control is the target itself. Naming CCmdTarget bypasses any override that
      // would route the command further. A handler's answer goes straight to pResult through the
      // AFX_NOTIFY.
      return CCmdTarget::OnCmdMsg(0, int(MAKELONG(hdr->code, 0xBC4E)), &notify, nullptr);
    }
    case WM_COMMAND:
      // The same packing with the raised WM_COMMAND: EN_CHANGE, 0x0300, is looked up as
      // 0xBD110300.
      if (CCmdTarget::OnCmdMsg(0, int(MAKELONG(HIWORD(wParam), 0xBD11)), nullptr, nullptr)) {
        if (pResult) *pResult = 1;
        return TRUE;
      }
      return FALSE;
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_COMPAREITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_PARENTNOTIFY:
      return CWnd::OnWndMsg(0xBC00 + message, wParam, lParam, pResult);
    default:
      break;
  }
  // These are WM_CTLCOLORMSGBOX to WM_CTLCOLORSTATIC. Their distance from 0x0132 is the control
  // type, so 0x0138 gives 6, CTLCOLOR_STATIC.
  if (message >= 0x0132 && message <= 0x0138) {
    // The colour messages of each control kind: one reflected colour
    // message with the kind in the record.
    AFX_CTLCOLOR record = {nullptr, reinterpret_cast<HDC>(wParam), message - 0x0132};
    LRESULT result = 0;
    BOOL handled = CWnd::OnWndMsg(0xBC19, 0, reinterpret_cast<LPARAM>(&record), &result);
    if (pResult) *pResult = result;
    // A null brush counts as unhandled even if a handler ran, which lets the parent choose the
    // colours.
    return result == 0 ? FALSE : handled;
  }
  return FALSE;
}

// Called on the control while its parent is still handling the message. It takes the message from
// GetCurrentMessage, which is why the scroll and list box handlers below can ignore their unpacked
// arguments. Without a current message it returns FALSE.
BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult) {
  const MSG* msg = GetCurrentMessage();
  if (!msg) return FALSE;
  return OnChildNotify(msg->message, msg->wParam, msg->lParam, pResult);
}

HBRUSH CWnd::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (!pWnd) return nullptr;
  LRESULT result = 0;
  WPARAM dc = reinterpret_cast<WPARAM>(pDC ? pDC->GetSafeHdc() : nullptr);
  // Turns the control type back into its colour message, which ReflectChildNotify undoes: type 6
  // is sent as 0x0138 and becomes 6 again. A null return means the control chose no brush.
  if (pWnd->OnChildNotify(0x0132 + nCtlColor, dc, reinterpret_cast<LPARAM>(pWnd), &result))
    return reinterpret_cast<HBRUSH>(result);
  return nullptr;
}

void CWnd::OnDrawItem(int, DRAWITEMSTRUCT* dis) {
  if (!dis) return;
  // For a menu, hwndItem holds a menu handle, so this case must be settled before the handle is
  // looked up as a window.
  if (dis->CtlType == ODT_MENU) {
    // A menu item draws through its permanent menu object, which menu
    // handles never have here.
    if (CMenu* menu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(dis->hwndItem))) menu->DrawItem(dis);
    return;
  }
  if (CWnd* control = FromHandle(dis->hwndItem))
    control->OnChildNotify(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(dis), nullptr);
}

void CWnd::OnMeasureItem(int, MEASUREITEMSTRUCT* mis) {
  if (!mis || mis->CtlType == ODT_MENU) return;
  // The measure record has no window handle, only the control's ID, so the control is searched for
  // among the descendants.
  if (CWnd* control = GetDescendantWindow(int(mis->CtlID), TRUE)) control->SendChildNotifyLastMsg(nullptr);
}

void CWnd::OnDeleteItem(int, DELETEITEMSTRUCT*) {}
int CWnd::OnCompareItem(int, COMPAREITEMSTRUCT*) { return 0; }

void CWnd::OnHScroll(UINT, int, CScrollBar* pScrollBar) {
  // The cast reverses the one made in OnWndMsg; the object need not be a scroll bar at all.
  if (pScrollBar) reinterpret_cast<CWnd*>(pScrollBar)->SendChildNotifyLastMsg(nullptr);
}

void CWnd::OnVScroll(UINT, int, CScrollBar* pScrollBar) {
  if (pScrollBar) reinterpret_cast<CWnd*>(pScrollBar)->SendChildNotifyLastMsg(nullptr);
}

int CWnd::OnCharToItem(UINT, CWnd* pListBox, UINT) {
  LRESULT result = 0;
  // The control's answer comes back through result and becomes the reply to the list box.
  if (pListBox && pListBox->SendChildNotifyLastMsg(&result)) return int(result);
  return 0;
}

int CWnd::OnVKeyToItem(UINT, CWnd* pListBox, UINT) {
  LRESULT result = 0;
  if (pListBox && pListBox->SendChildNotifyLastMsg(&result)) return int(result);
  return 0;
}

void CWnd::OnEnterIdle(UINT, CWnd*) {}
UINT CWnd::OnGetDlgCode() { return 0; }

// ---- Sending to descendants, pre-translation, dialog controls ------------------

void CWnd::SendMessageToDescendants(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep,
                                    BOOL bOnlyPerm) {
  // Each child gets the message before its own children do. With bOnlyPerm, a child without a
  // permanent object is passed over, but with bDeep its children are still visited.
  for (HWND child = ::GetTopWindow(hWnd); child; child = ::GetNextWindow(child, GW_HWNDNEXT)) {
    if (!bOnlyPerm) {
      ::SendMessage(child, message, wParam, lParam);
    } else if (CWnd* wnd = FromHandlePermanent(child)) {
      AfxCallWndProc(wnd, child, message, wParam, lParam);
    }
    if (bDeep && ::GetTopWindow(child)) SendMessageToDescendants(child, message, wParam, lParam, bDeep, bOnlyPerm);
  }
}

BOOL CWnd::PreTranslateInput(LPMSG lpMsg) {
  if (!lpMsg) return FALSE;
  UINT m = lpMsg->message;
  // Limits the dialog handling to keyboard messages, 0x100 to 0x108, and mouse messages, 0x200 to
  // 0x209. The wheel, 0x20A, is already outside. TRUE means the message has been processed and
  // must not be dispatched again.
  if ((m >= 0x100 && m <= 0x108) || (m >= 0x200 && m <= 0x209)) return ::IsDialogMessageA(m_hWnd, lpMsg);
  return FALSE;
}

BOOL CWnd::IsDialogMessageA(LPMSG lpMsg) { return ::IsDialogMessageA(m_hWnd, lpMsg); }

// Only controls that have an object in m_children are updated. Each is offered the update first
// through its own map, then through this window's map, and finally goes to pTarget; the first
// handler found ends the search for that control.
void CWnd::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  CCmdUI state;
  // A copy: an update may add or remove children.
  std::map<int, CWnd*> children = m_children;
  for (auto& entry : children) {
    CWnd* child = entry.second;
    state.m_nID = UINT(::GetDlgCtrlID(child->m_hWnd));
    state.m_pOther = child;
    // The low word 0xFFFF is the update code and the high word the reflected WM_COMMAND, so this
    // finds only update handlers that the control has for itself.
    if (child->CCmdTarget::OnCmdMsg(0, int(MAKELONG(0xFFFF, 0xBD11)), &state, nullptr)) continue;
    if (CCmdTarget::OnCmdMsg(state.m_nID, int(CN_UPDATE_COMMAND_UI), &state, nullptr)) continue;
    BOOL disable = FALSE;
    // 0x2000 is DLGC_BUTTON: the control is asked whether it is a button, and others are never
    // disabled for want of a handler.
    if (bDisableIfNoHndler && (child->SendMessage(WM_GETDLGCODE, 0, 0) & 0x2000)) {
      UINT type = UINT(child->GetStyle() & 0xF);
      // The low four style bits give the button type. Automatic check boxes (3), three-state boxes
      // (6) and radio buttons (9) work without a command handler, and a group box (7) sends no
      // command, so these stay enabled. A plain push button, type 0, may be disabled.
      disable = type != 3 && type != 6 && type != 7 && type != 9;
    }
    state.DoUpdate(pTarget, disable);
  }
}
