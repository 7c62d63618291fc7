// Message maps: the static tables of entries (message, notification code,
// identifier range, handler kind, handler) that command targets keep, the
// lookup of an entry, and the call of a command handler by its kind.
#pragma once

#include "framework/foundation/WinTypes.h"

class CCmdTarget;
class CCmdUI;

typedef void (CCmdTarget::*AFX_PMSG)();

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;   // window message; WM_COMMAND for commands; 0xC000 for registered messages
  UINT nCode;      // notification code; 0 for plain commands, 0xFFFFFFFF for update entries
  UINT nID;        // first command or control identifier
  UINT nLastID;    // last identifier of the range
  UINT_PTR nSig;   // handler kind (AfxSig); for 0xC000 entries the address of the registered number
  AFX_PMSG pfn;    // the handler, a member function (virtual or not)
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* pBaseMap;
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// Filled when a caller only asks who would handle a command.
struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget;
  AFX_PMSG pmf;
};

// Notification header of WM_NOTIFY.
struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
typedef NMHDR* LPNMHDR;

// Extra record of notification handlers.
struct AFX_NOTIFY {
  LRESULT* pResult;
  NMHDR* pNMHDR;
};

// Handler kinds: how a handler is called and what its call returns.
enum AfxSig : UINT_PTR {
  AfxSig_end = 0,
  AfxSig_b_D = 1,          // BOOL (CDC*)
  AfxSig_b_W = 2,          // BOOL (WPARAM)
  AfxSig_b_W3 = 3,
  AfxSig_b_W4 = 4,
  AfxSig_b_WWW = 5,        // BOOL (CWnd*, UINT, UINT)
  AfxSig_b_WL = 6,         // BOOL (CWnd*, LPARAM)
  AfxSig_b_L = 7,          // BOOL (LPARAM)
  AfxSig_hbr_DWW = 8,
  AfxSig_hbr_DW = 9,
  AfxSig_i_WWW = 10,       // int (UINT, CWnd*, UINT)
  AfxSig_i_ww = 11,        // int (UINT, UINT)
  AfxSig_i_WWW_2 = 12,     // int (CWnd*, UINT, UINT)
  AfxSig_i_L = 13,         // int (LPARAM)
  AfxSig_l_wl = 14,        // LRESULT (WPARAM, LPARAM)
  AfxSig_l_www = 15,
  AfxSig_v_v = 16,         // void ()
  AfxSig_v_w = 17,         // void (WPARAM)
  AfxSig_v_wl = 18,        // void (WPARAM, LPARAM)
  AfxSig_v_ww = 19,        // void (UINT, UINT)
  AfxSig_v_ii = 20,        // void (int, int)
  AfxSig_v_www = 21,       // void (UINT, UINT, UINT)
  AfxSig_v_www_2 = 22,
  AfxSig_v_wW = 23,        // void (UINT, CWnd*)
  AfxSig_b_W24 = 24,
  AfxSig_b_W25 = 25,
  AfxSig_b_v = 26,         // BOOL ()
  AfxSig_v_wl27 = 27,
  AfxSig_v_bWW = 28,       // void (BOOL, CWnd*, CWnd*)
  AfxSig_v_D = 29,
  AfxSig_v_M = 30,
  AfxSig_v_Mwb = 31,
  AfxSig_v_W = 32,         // void (CWnd*)
  AfxSig_v_W2 = 33,
  AfxSig_v_Www = 34,       // void (CWnd*, UINT, UINT)
  AfxSig_v_WP = 35,        // void (CWnd*, CPoint)
  AfxSig_v_WL = 36,        // void (CWnd*, LPARAM)
  AfxSig_b_v37 = 37,
  AfxSig_v_wWb = 38,       // void (UINT, CWnd*, BOOL)
  AfxSig_v_iiW = 39,       // void (int, int, CWnd*) (scroll: code, position, bar)
  AfxSig_v_ii40 = 40,
  AfxSig_v_l = 41,         // void (LPARAM)
  AfxSig_v_wl42 = 42,
  AfxSig_v_wl43 = 43,      // void (WPARAM, LPARAM), result 1
  AfxSig_l_wl44 = 44,
  AfxSig_l_p = 45,         // LRESULT (CPoint)
  AfxSig_b_v46 = 46,
  AfxSig_v_wl47 = 47,
  AfxSig_v_l48 = 48,
  AfxSig_v_wwl = 49,       // void (UINT, UINT, LPARAM)
  AfxSig_v_wp = 50,        // void (UINT, CPoint): mouse messages
  AfxSig_v_wl51 = 51,      // void (WPARAM, LPARAM), result 1
  AfxSig_b_wsp = 52,       // BOOL (UINT, short, CPoint): mouse wheel
  AfxSigCmd_v = 53,        // void ()
  AfxSigCmd_b = 54,        // BOOL ()
  AfxSigCmd_RANGE = 55,    // void (UINT)
  AfxSigCmd_EX = 56,       // BOOL (UINT)
  AfxSigNotify_v = 57,     // void (NMHDR*, LRESULT*)
  AfxSigNotify_b = 58,     // BOOL (NMHDR*, LRESULT*)
  AfxSigNotify_RANGE = 59, // void (UINT, NMHDR*, LRESULT*)
  AfxSigNotify_EX = 60,    // BOOL (UINT, NMHDR*, LRESULT*)
  AfxSigCmdUI = 61,        // void (CCmdUI*)
  AfxSigCmdUI_RANGE = 62,  // void (CCmdUI*, UINT)
  AfxSigCmd_v_pv = 63,     // void (void*)
  AfxSigCmd_b_pv = 64,     // BOOL (void*)
  AfxSig_l_v = 65,         // LRESULT (); non-zero means not handled
};

// The first entry of the table (ended by an entry of kind 0) with this
// message and code whose range holds id; null when none.
const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMsg, UINT nCode, UINT nID);

// Calls a command handler by its kind (defined with CCmdTarget): with a
// handler-info record only fills it and answers TRUE.
BOOL _AfxDispatchCmdMsg(CCmdTarget* pTarget, UINT nID, int nCode, AFX_PMSG pfn, void* pExtra,
                        UINT_PTR nSig, AFX_CMDHANDLERINFO* pHandlerInfo);
