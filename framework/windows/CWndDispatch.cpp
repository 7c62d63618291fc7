// CWnd: the window procedure's search of the message map and the call of a
// handler by its kind.
#include "framework/drawing/CDC.h"
#include "framework/windows/CWnd.h"

namespace {

struct CacheSlot {
  UINT message;
  const AFX_MSGMAP_ENTRY* entry;
  const AFX_MSGMAP* map;
};
CacheSlot g_cache[512];

CPoint pointOf(LPARAM l) { return CPoint(short(LOWORD(l)), short(HIWORD(l))); }

template <class F>
F as(AFX_PMSG p) {
  return AfxMemberCast<F>(p);
}

CDC* dcOf(WPARAM w) { return CDC::FromHandle(reinterpret_cast<HDC>(w)); }

// The window object of a colour record's handle. A handle without one gets
// a plain object tied to it for the call only (UntieStandIn), so that
// nothing is destroyed with it.
CWnd* colourTarget(HWND h, CWnd& standIn) {
  if (CWnd* w = CWnd::FromHandle(h)) return w;
  standIn.m_hWnd = h;
  if (h) standIn.RememberPtrToProperty();
  return &standIn;
}

void untieStandIn(CWnd& standIn) {
  if (standIn.m_hWnd) standIn.RemovePtrFromProperty();
  standIn.m_hWnd = nullptr;
}

}  // namespace

void CWnd::AfxResetMsgCache() {
  for (CacheSlot& s : g_cache) s = CacheSlot{0, nullptr, nullptr};
}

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
  const AFX_MSGMAP* map = GetMessageMap();
  CacheSlot& slot = g_cache[(reinterpret_cast<uintptr_t>(map) ^ message) & 0x1FF];
  const AFX_MSGMAP_ENTRY* e = nullptr;
  if (slot.message == message && slot.map == map) {
    e = slot.entry;
    if (!e) return FALSE;
  } else {
    slot.message = message;
    slot.map = map;
    for (const AFX_MSGMAP* m = map; m && !e; m = m->pBaseMap) {
      if (message < 0xC000) {
        e = AfxFindMessageEntry(m->lpEntries, message, 0, 0);
      } else {
        for (const AFX_MSGMAP_ENTRY* x = m->lpEntries; x && x->nSig != AfxSig_end; ++x)
          if (x->nMessage == 0xC000 && x->nCode == 0 && x->nID == 0 && *reinterpret_cast<const UINT*>(x->nSig) == message) {
            e = x;
            break;
          }
      }
    }
    slot.entry = e;
    if (!e) return FALSE;
  }
  AFX_PMSG pfn = e->pfn;
  if (message >= 0xC000) {
    result = (this->*as<LRESULT (CWnd::*)(WPARAM, LPARAM)>(pfn))(wParam, lParam);
    if (pResult) *pResult = result;
    return TRUE;
  }
  const UINT lo = LOWORD(wParam), hi = HIWORD(wParam);
  switch (e->nSig) {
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
      const AFX_CTLCOLOR* record = reinterpret_cast<const AFX_CTLCOLOR*>(lParam);
      if (!record) return FALSE;
      CDC dc(nullptr, record->hDC);
      CWnd standIn;
      CWnd* control = colourTarget(record->hWnd, standIn);
      result = reinterpret_cast<LRESULT>(
          (this->*as<HBRUSH (CWnd::*)(CDC*, CWnd*, UINT)>(pfn))(&dc, control, record->nCtlType));
      untieStandIn(standIn);
      break;
    }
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
    case AfxSig_l_wl: case AfxSig_l_wl44:
      result = (this->*as<LRESULT (CWnd::*)(WPARAM, LPARAM)>(pfn))(wParam, lParam);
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
    case AfxSig_v_ii:
      (this->*as<void (CWnd::*)(int, int)>(pfn))(short(LOWORD(lParam)), short(HIWORD(lParam)));
      break;
    case AfxSig_v_www:
      (this->*as<void (CWnd::*)(UINT, UINT, UINT)>(pfn))(UINT(wParam), LOWORD(lParam), HIWORD(lParam));
      break;
    case AfxSig_v_www_2:
      (this->*as<void (CWnd::*)(UINT, int, int)>(pfn))(UINT(wParam), LOWORD(lParam), HIWORD(lParam));
      break;
    case AfxSig_v_wW:
      (this->*as<void (CWnd::*)(UINT, CWnd*)>(pfn))(UINT(wParam), FromHandle(reinterpret_cast<HWND>(lParam)));
      break;
    case AfxSig_b_v: case AfxSig_b_v37: case AfxSig_b_v46:
      result = (this->*as<BOOL (CWnd::*)()>(pfn))();
      break;
    case AfxSig_v_bWW:
      (this->*as<void (CWnd::*)(BOOL, CWnd*, CWnd*)>(pfn))(reinterpret_cast<HWND>(lParam) == m_hWnd,
                                                           FromHandle(reinterpret_cast<HWND>(lParam)),
                                                           FromHandle(reinterpret_cast<HWND>(wParam)));
      break;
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
      if (pfn) (this->*as<void (CWnd::*)(WPARAM, LPARAM)>(pfn))(wParam, lParam);
      result = 1;
      break;
    case AfxSig_v_wl51:
      (this->*as<void (CWnd::*)(UINT, LPRECT)>(pfn))(UINT(wParam), reinterpret_cast<LPRECT>(lParam));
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
      if (!result) return FALSE;
      break;
    case AfxSig_l_v:
      result = (this->*as<LRESULT (CWnd::*)()>(pfn))();
      if (result != 0) return FALSE;
      break;
    default:
      // Command kinds, and the menu kinds (15, 30, 31: their menu objects
      // come with the menu classes), count as handled with result 0.
      break;
  }
  if (pResult) *pResult = result;
  return TRUE;
}
