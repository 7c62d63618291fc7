/*
 * Builds a combo box from separate windows: a text part (edit or static), an optional unroll
 * button, and a pop-up with the list, its scroll bar and its up and down buttons. The strings,
 * item data and selection live in the pop-up's list, and the combo box forwards its calls there,
 * so they work only after Create. A press on the static or the button arrives as a command and
 * opens the pop-up, which then holds the mouse lock. A press on an item comes back as WM_NOTIFY:
 * the text is updated, CBN_SELCHANGE goes out, the pop-up closes and CBN_SELENDOK follows. Each
 * child's id is worked out from the box's id, and the command handlers tell the children apart by
 * it.
 */
#include "midi-ui/CMCComboBox.h"

#include <algorithm>

#include "framework/drawing/CBrush.h"
#include "framework/drawing/CDC.h"
#include "framework/windows/Win32Windows.h"
#include "midi-ui/CMidiConsole.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {

const UINT kComboCursor = 219;
// The skins of the unroll button and of the pop-up's bar and buttons.
const UINT kUnrollUp = 148, kUnrollDown = 150;
const UINT kBarTrack = 20817, kBarThumb = 20819;
const UINT kUpNormal = 152, kUpPressed = 151, kUpDisabled = 155;
const UINT kDownNormal = 154, kDownPressed = 153, kDownDisabled = 156;
const WPARAM kEscapeKey = 0x1B;
const UINT kWorkArea = 48;  // SPI_GETWORKAREA
const UINT kListPress = 1;  // the list's notification code of a press on an item
// The static's rectangle against the combo box's top, whatever its height.
const int kStaticAbove = 3, kStaticBelow = 13;
// The two pixels the pop-up adds to its items' height frame the list: it
// sits one pixel below the top and above the bottom, so that it shows
// whole items only and scrolls to the last one.
const int kListInset = 1;
// The static's styles: centred text, clicks reported, vertically centred.
const DWORD kStaticCentre = 0x1, kStaticNotify = 0x100, kStaticCentreImage = 0x200;

}  // namespace

// ---- CMCStatic, CMCComboButton ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMCStatic, CStatic)
  ON_WM_SETCURSOR()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CMCStatic::OnLButtonDown(UINT, CPoint) {
  // Sent at the press, not at the release; the combo box's OnCommand opens the pop-up on it.
  if (m_pParent != nullptr)
    m_pParent->SendMessage(WM_COMMAND, WPARAM(GetDlgCtrlID() & 0xFFFF), reinterpret_cast<LPARAM>(m_hWnd));
}

// Uses the same 3 pixels by which SetRectangles places the static above the box, so the two must
// change together. A point at y 10 is tested as y 7.
LRESULT CMCStatic::OnNcHitTest(CPoint point) { return CStatic::OnNcHitTest(CPoint(point.x, point.y - kStaticAbove)); }

BEGIN_MESSAGE_MAP(CMCComboButton, CMCButton)
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CMCComboButton::OnLButtonDown(UINT, CPoint) {
  // The base class is not called, so its pressed flag stays false and the release sends no second
  // command.
  if (m_pParent != nullptr)
    m_pParent->SendMessage(WM_COMMAND, WPARAM(GetDlgCtrlID() & 0xFFFF), reinterpret_cast<LPARAM>(m_hWnd));
}

// ---- CMCListBox ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMCListBox, CListBox)
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_KEYDOWN()
  ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

void CMCListBox::OnRButtonDown(UINT nFlags, CPoint point) {
  // A right press on the list cancels the pop-up as one beside the list does.
  if (m_pParent != nullptr) m_pParent->OnRButtonDown(nFlags, point);
}

void CMCListBox::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // The list would otherwise keep Escape to itself; the pop-up uses it to cancel.
  if (nChar == kEscapeKey && m_pParent != nullptr) {
    m_pParent->OnKeyDown(nChar, nRepCnt, nFlags);
    return;
  }
  CListBox::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CMCListBox::SetMCID(int id) {
  m_nID = id;
  // The id is stored even before the window exists, because the notification in OnLButtonDown
  // carries the stored one.
  if (m_hWnd != nullptr && GetDlgCtrlID() != id) SetDlgCtrlID(id);
}

void CMCListBox::OnMouseMove(UINT, CPoint point) {
  BOOL outside = TRUE;
  const int item = int(ItemFromPoint(point, outside));
  // The selection follows the mouse in the list only. The combo box's text stays until a press,
  // and closing without a choice puts the old selection back.
  if (!outside && item >= 0 && item != GetCurSel()) SetCurSel(item);
}

void CMCListBox::OnLButtonDown(UINT nFlags, CPoint point) {
  // The item pressed is the one chosen, also when no move came first.
  BOOL outside = TRUE;
  const int item = int(ItemFromPoint(point, outside));
  if (!outside && item >= 0) {
    if (item != GetCurSel()) SetCurSel(item);
    // Copied because the parent's handler may destroy this list. After the message only this local
    // and the bare pointer are compared, and no member is read.
    const HWND self = m_hWnd;
    NMHDR header = {m_hWnd, UINT_PTR(m_nID), kListPress};
    if (m_pParent != nullptr)
      m_pParent->SendMessage(WM_NOTIFY, WPARAM(m_nID), reinterpret_cast<LPARAM>(&header));
    // The parent may have gone with the choice.
    if (CWnd::FromHandle(self) != this) return;
  }
  CListBox::OnLButtonDown(nFlags, point);
}

// ---- CMCPopUnrollWnd -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMCPopUnrollWnd, CWnd)
  ON_WM_ACTIVATE()
  ON_WM_CREATE()
  ON_WM_SHOWWINDOW()
  ON_WM_DESTROY()
  ON_WM_KEYDOWN()
  ON_WM_VSCROLL()
  ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

CMCPopUnrollWnd::CMCPopUnrollWnd() : m_pList(new CMCListBox), m_pScroll(new CMCScrollBar) {}

CMCPopUnrollWnd::~CMCPopUnrollWnd() {
  // The lock goes back first so that the global locker does not point at a deleted window. The
  // window is destroyed before the deletes because OnDestroy still walks the child objects.
  ReleaseMouseLock();
  if (m_hWnd != nullptr) DestroyWindow();
  delete m_pList;
  delete m_pScroll;
  delete m_pBtnUp;
  delete m_pBtnDown;
}

BOOL CMCPopUnrollWnd::CreateMacView(plat::Window*, const CRect& bounds, DWORD, LPCSTR lpszText, UINT) {
  // The pop-up is a window of its own, not a view inside the parent's window, so the list can
  // reach beyond the combo box.
  plat::Window* window = plat::Window::create(plat::Window::kModalWindow, plat::Window::kNoTitleBar,
                                              plat::makeRect(bounds.left, bounds.top, bounds.Width(), bounds.Height()));
  if (window == nullptr) return FALSE;
  if (lpszText != nullptr) window->setTitle(lpszText);
  m_hWindow = HandleOf(window->handle());
  return TRUE;
}

int CMCPopUnrollWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // The owner and each part in use must be set before the window is created; -1 makes the creation
  // fail.
  if (m_pOwner == nullptr || m_pList == nullptr || (m_bUseButtons && (m_pBtnUp == nullptr || m_pBtnDown == nullptr)) ||
      (m_bUseScroll && m_pScroll == nullptr))
    return -1;
  if (CWnd::OnCreate(lpCreateStruct) != 0) return -1;
  DWORD listStyle = WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_HASSTRINGS;
  // Sorting is the list's work, so the owner's style has to be carried over. AddString may then
  // insert anywhere, not just at the end.
  if (m_pOwner->GetComboStyle() & CBS_SORT) listStyle |= LBS_SORT;
  // The size is provisional; SetRectangles gives the real one.
  bool ok = m_pList->Create(listStyle, CRect(0, 0, 100, 100), this, UINT(m_nListID)) != FALSE;
  if (ok) {
    m_pList->SetMCID(m_nListID);
    m_nItemHeight = m_pList->GetItemHeight(0);
  }
  if (ok && m_bUseScroll) {
    ok = m_pScroll->Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(0, 0, m_nScrollWidth, 100), this,
                           UINT(m_nScrollID)) != FALSE;
    if (ok) {
      CRect client;
      m_pScroll->GetClientRect(&client);
      m_pScroll->SetBitmaps(kBarTrack, kBarThumb, client);
    }
  }
  if (ok && m_bUseButtons) {
    ok = m_pBtnUp->Create("MCComboBox-BtnUp", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, m_nButtonHeight), this,
                          UINT(m_nUpID)) &&
         m_pBtnDown->Create("MCComboBox-BtnDown", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, m_nButtonHeight), this,
                            UINT(m_nDownID));
    if (ok) {
      m_pBtnUp->SetBitmaps(kUpNormal, kUpPressed);
      m_pBtnUp->SetDisableBitmaps(kUpDisabled);
      m_pBtnDown->SetBitmaps(kDownNormal, kDownPressed);
      m_pBtnDown->SetDisableBitmaps(kDownDisabled);
    }
  }
  return ok ? 0 : -1;
}

void CMCPopUnrollWnd::SetMCIDs(int list, int scroll, int up, int down) {
  m_nListID = list;
  m_nScrollID = scroll;
  m_nUpID = up;
  m_nDownID = down;
  // Windows that already exist are renumbered too, because OnCommand and OnNotify compare incoming
  // ids with the stored ones.
  if (m_pList != nullptr) m_pList->SetMCID(list);
  if (m_pScroll != nullptr && m_pScroll->GetSafeHwnd() != nullptr && m_pScroll->GetDlgCtrlID() != scroll)
    m_pScroll->SetDlgCtrlID(scroll);
  if (m_pBtnUp != nullptr && m_pBtnUp->GetSafeHwnd() != nullptr && m_pBtnUp->GetDlgCtrlID() != up)
    m_pBtnUp->SetDlgCtrlID(up);
  if (m_pBtnDown != nullptr && m_pBtnDown->GetSafeHwnd() != nullptr && m_pBtnDown->GetDlgCtrlID() != down)
    m_pBtnDown->SetDlgCtrlID(down);
}

void CMCPopUnrollWnd::ChangeSizes(int buttonHeight, int itemHeight, int maxVisible, int scrollWidth) {
  // -1 keeps a value: ChangeSizes(-1, -1, 12, -1) changes only the number of visible rows. Nothing
  // is moved here; the sizes count at the next layout.
  if (buttonHeight != -1) m_nButtonHeight = buttonHeight;
  if (itemHeight != -1) m_nItemHeight = itemHeight;
  if (maxVisible != -1) m_nMaxVisible = maxVisible;
  if (scrollWidth != -1) m_nScrollWidth = scrollWidth;
}

void CMCPopUnrollWnd::SetUseBtnUpDown(BOOL use) {
  if (use) {
    // Only the objects are made here. Their windows come from OnCreate, so buttons must be
    // switched on before the pop-up is created in order to show.
    if (m_pBtnUp == nullptr) m_pBtnUp = new CMCRepButton;
    if (m_pBtnDown == nullptr) m_pBtnDown = new CMCRepButton;
  } else {
    for (CMCRepButton** button : {&m_pBtnUp, &m_pBtnDown}) {
      // The window goes before its object, and the pointer is cleared because the other methods
      // test it for null.
      if (*button != nullptr && (*button)->GetSafeHwnd() != nullptr) (*button)->DestroyWindow();
      delete *button;
      *button = nullptr;
    }
  }
  m_bUseButtons = use;
}

void CMCPopUnrollWnd::SetUseScroll(BOOL use) {
  if (use) {
    if (m_pScroll == nullptr) m_pScroll = new CMCScrollBar;
  } else if (m_pScroll != nullptr) {
    if (m_pScroll->GetSafeHwnd() != nullptr) m_pScroll->DestroyWindow();
    delete m_pScroll;
    m_pScroll = nullptr;
  }
  m_bUseScroll = use;
}

void CMCPopUnrollWnd::SetRectangles(CRect rect) {
  // The rectangle is the combo box's, in screen coordinates. Nothing is laid out unless each part
  // in use has its window.
  if (m_hWnd == nullptr || m_pOwner == nullptr || m_pList == nullptr || m_pList->GetSafeHwnd() == nullptr) return;
  if (m_bUseButtons && (m_pBtnUp == nullptr || m_pBtnUp->GetSafeHwnd() == nullptr || m_pBtnDown == nullptr ||
                        m_pBtnDown->GetSafeHwnd() == nullptr))
    return;
  if (m_bUseScroll && (m_pScroll == nullptr || m_pScroll->GetSafeHwnd() == nullptr)) return;
  const int width = m_pOwner->GetPopUnrollWndWidth();
  const int count = m_pList->GetCount();
  int shown = count;
  const bool overflow = count > m_nMaxVisible;
  if (overflow) shown = m_nMaxVisible;
  // The buttons take up height only when there are more items than fit.
  const int bh = m_bUseButtons && overflow ? m_nButtonHeight : 0;
  const int total = shown * m_nItemHeight + 2 * bh + 2;
  // Centred on the combo box. With 20 items, 8 visible, rows of 16 and buttons of 10, total is 8 *
  // 16 + 20 + 2 = 150; a box from 100 to 120 gives top 35 and bottom 185.
  int top = (rect.top + rect.bottom - total) / 2;
  int bottom = top + total;

  // The selected item in the middle of what shows, as far as the list goes.
  const int selection = m_pList->GetCurSel();
  // Four rows are left above the selection, within the list's ends. With 20 items and 8 shown,
  // selection 10 gives top 6 and selection 18 gives 12, not 14. No selection (-1) gives 0.
  int topIndex = std::max(0, selection - 4);
  if (topIndex + shown >= count) topIndex = std::max(0, count - shown);
  if (topIndex != m_pList->GetTopIndex()) m_pList->SetTopIndex(topIndex);

  CRect item;
  if (selection >= 0 && m_pList->GetItemRect(selection, &item) != LB_ERR) {
    // Moves the pop-up so that the selected row lies over the combo box. Going on from the numbers
    // above, selection 10 is the fifth row shown, at 64 to 80: its middle is 72 + 35 + 10 + 1 =
    // 118, the box's is 110, so the pop-up moves up by 8 to 27.
    const int middle = (item.top + item.bottom) / 2 + top + bh + kListInset;
    const int shift = (rect.top + rect.bottom) / 2 - middle;
    top += shift;
    bottom += shift;
  }

  // Inside the work area: moved down below its top, or up above its bottom.
  CRect area;
  // When the work area can't be read the rectangle is empty and the pop-up stays where it was
  // worked out.
  if (!::SystemParametersInfoA(kWorkArea, 0, &area, 0)) area.SetRectEmpty();
  if (!area.IsRectEmpty()) {
    // The top edge goes first: a pop-up taller than the area starts at its top.
    if (top < area.top) {
      bottom += area.top - top;
      top = area.top;
    } else if (bottom > area.bottom) {
      top -= bottom - area.bottom;
      bottom = area.bottom;
    }
  }

  // The bar's width is added on the right, so the rows keep the full pop-up width.
  const int room = overflow && m_bUseScroll ? m_nScrollWidth : 0;
  const int left = rect.left;
  const int right = left + width + room;
  MoveWindow(left, top, right - left, bottom - top, FALSE);
  // What is left for the list is exactly the visible rows: 150 less two buttons of 10 and the two
  // inset pixels is 128, or 8 rows of 16.
  const CRect listRect(0, bh + kListInset, right - left - room, bottom - top - bh - kListInset);
  m_pList->MoveWindow(&listRect, FALSE);
  CRect placed;
  m_pList->GetClientRect(&placed);
  // A list box may round its height to whole rows, so the window takes over the difference.
  if (placed.Height() != listRect.Height()) {
    bottom += placed.Height() - listRect.Height();
    MoveWindow(left, top, right - left, bottom - top, FALSE);
  }
  m_pList->SetColumnWidth(0, listRect.Width());
  // The list may have cut the top index while it was smaller.
  if (m_pList->GetTopIndex() != topIndex) m_pList->SetTopIndex(topIndex);
  // Kept for the next layout, which calculates with it before asking the list again.
  m_nItemHeight = m_pList->GetItemHeight(0);

  if (m_bUseScroll) {
    const CRect bar(right - left - room, 0, right - left, bottom - top);
    m_pScroll->MoveWindow(&bar, FALSE);
    // The skins are fitted to a size, so they are set again after each move.
    m_pScroll->SetBitmaps(kBarTrack, kBarThumb, CRect(0, 0, bar.Width(), bar.Height()));
    m_pScroll->ShowWindow(overflow ? SW_SHOW : SW_HIDE);
  }
  if (m_bUseButtons) {
    if (bh < 1) {
      m_pBtnUp->ShowWindow(SW_HIDE);
      m_pBtnDown->ShowWindow(SW_HIDE);
    } else {
      m_pBtnUp->MoveWindow(0, 0, right - left, bh, FALSE);
      m_pBtnDown->MoveWindow(0, bottom - top - bh, right - left, bh, FALSE);
      m_pBtnUp->ShowWindow(SW_SHOW);
      m_pBtnDown->ShowWindow(SW_SHOW);
    }
  }
}

void CMCPopUnrollWnd::SetScroll() {
  if (!m_bUseScroll || m_pScroll == nullptr || m_pScroll->GetSafeHwnd() == nullptr || m_pList == nullptr) return;
  const int count = m_pList->GetCount();
  if (count <= m_nMaxVisible) return;
  // The bar's position is the top index, so its end is the last useful one: 20 items with 8
  // visible give 0 to 12.
  m_pScroll->SetScrollRange(0, count - m_nMaxVisible, FALSE);
  m_pScroll->SetScrollPos(m_pList->GetTopIndex(), FALSE);
}

void CMCPopUnrollWnd::CheckDisableButtons() {
  if (!m_bUseButtons || m_pBtnUp == nullptr || m_pBtnDown == nullptr || m_pList == nullptr) return;
  const int top = m_pList->GetTopIndex();
  // Up is off at the first row and Down once the last item shows: top 12 + 8 visible = 20 items. A
  // disabled button also takes no press.
  if (m_pBtnUp->GetSafeHwnd() != nullptr) m_pBtnUp->EnableWindow(top != 0);
  if (m_pBtnDown->GetSafeHwnd() != nullptr) m_pBtnDown->EnableWindow(top + m_nMaxVisible < m_pList->GetCount());
}

void CMCPopUnrollWnd::Open() {
  // A second click while the pop-up is open does nothing.
  if (m_hWnd == nullptr || m_bOpen) return;
  // Shown first: the list takes its top index only once it is on screen.
  ShowWindow(SW_SHOW);
  // Called directly, so layout, selection and lock are in place before Open goes on. A
  // WM_SHOWWINDOW message ends in the same handler, which does not take the lock twice.
  OnShowWindow(TRUE, 0);
  if (plat::Window* window = PlatformWindow()) window->select();
}

void CMCPopUnrollWnd::Close() {
  if (m_hWnd == nullptr || !m_bOpen) return;
  ShowWindow(SW_HIDE);
  OnShowWindow(FALSE, 0);
}

void CMCPopUnrollWnd::OnShowWindow(BOOL bShow, UINT) {
  if (bShow) {
    if (m_pOwner == nullptr || m_pList == nullptr) return;
    CRect combo;
    m_pOwner->GetWindowRect(&combo);
    // Buttons without windows would make SetRectangles return before placing anything, so the flag
    // is off for the layout alone and then put back.
    const BOOL useButtons = m_bUseButtons;
    if (m_bUseButtons && (m_pBtnUp == nullptr || m_pBtnUp->GetSafeHwnd() == nullptr || m_pBtnDown == nullptr ||
                          m_pBtnDown->GetSafeHwnd() == nullptr))
      m_bUseButtons = FALSE;
    SetRectangles(combo);
    m_bUseButtons = useButtons;
    // Must follow the layout, which sets the top index that both this and SetScroll read.
    CheckDisableButtons();
    SetScroll();
    if (m_bUseScroll && m_pScroll != nullptr && m_pScroll->GetSafeHwnd() != nullptr &&
        m_pList->GetCount() > m_nMaxVisible)
      m_pList->SetTopIndex(m_pScroll->GetScrollPos());
    // The selection to return to, since moving the mouse changes the real one. OnNotify overwrites
    // it with the chosen item before closing.
    m_nOpenSel = m_pList->GetCurSel();
    // The earlier holder of the lock is remembered for handing back. The flag stops a second call
    // from saving this window as its own predecessor.
    if (!m_bLocking) {
      m_pSavedLocker = CCmdTarget::m_pMac_MouseLocker;
      CCmdTarget::m_pMac_MouseLocker = this;
      m_bLocking = true;
    }
    m_bOpen = true;
  } else {
    m_bOpen = false;
    // Undoes the selection that followed the mouse; after a choice both values are equal and
    // nothing changes.
    if (m_pList != nullptr && m_pList->GetSafeHwnd() != nullptr && m_pList->GetCurSel() != m_nOpenSel)
      m_pList->SetCurSel(m_nOpenSel);
    ReleaseMouseLock();
  }
}

void CMCPopUnrollWnd::ReleaseMouseLock() {
  // Hiding, destroying and the destructor all come here; only the first of them after a lock does
  // anything.
  if (!m_bLocking) return;
  // If another window has taken the lock meanwhile, it keeps it.
  if (CCmdTarget::m_pMac_MouseLocker == this) CCmdTarget::m_pMac_MouseLocker = m_pSavedLocker;
  m_pSavedLocker = nullptr;
  m_bLocking = false;
}

void CMCPopUnrollWnd::Cancel() {
  // Closed first, so the list has its old selection back when the parent hears CBN_SELENDCANCEL.
  // The -1 stands for no choice.
  Close();
  if (m_pOwner != nullptr) m_pOwner->OnUnrollWndHide(-1);
}

void CMCPopUnrollWnd::OnActivate(UINT nState, CWnd*, BOOL) {
  // Losing activation closes without telling the owner; only Cancel sends the cancel notification.
  if (nState == WA_INACTIVE) Close();
}

void CMCPopUnrollWnd::OnDestroy() {
  ReleaseMouseLock();
  m_bOpen = false;
  // Only the windows go here; the objects stay until the destructor deletes them.
  for (CWnd* child : {static_cast<CWnd*>(m_pList), static_cast<CWnd*>(m_pScroll), static_cast<CWnd*>(m_pBtnUp),
                      static_cast<CWnd*>(m_pBtnDown)})
    if (child != nullptr && child->GetSafeHwnd() != nullptr) child->DestroyWindow();
  CWnd::OnDestroy();
}

void CMCPopUnrollWnd::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar == kEscapeKey && m_bOpen) {
    Cancel();
    return;
  }
  CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

BOOL CMCPopUnrollWnd::PreTranslateMessage(MSG* pMsg) {
  // Catches Escape before it is dispatched to whichever child has the focus; TRUE stops the
  // dispatch.
  if (pMsg != nullptr && pMsg->message == WM_KEYDOWN && pMsg->wParam == kEscapeKey && m_bOpen) {
    Cancel();
    return TRUE;
  }
  return CWnd::PreTranslateMessage(pMsg);
}

void CMCPopUnrollWnd::OnRButtonDown(UINT, CPoint) {
  if (m_bOpen) Cancel();
}

void CMCPopUnrollWnd::OnVScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) {
  // Only the pop-up's own bar counts. The pointer is compared as an address and not used
  // otherwise.
  if (m_pScroll == nullptr || reinterpret_cast<CWnd*>(pScrollBar) != static_cast<CWnd*>(m_pScroll) ||
      m_pList == nullptr)
    return;
  int min = 0, max = 0;
  m_pScroll->GetScrollRange(&min, &max);
  const int pos = m_pScroll->GetScrollPos();
  int next = pos;
  switch (nSBCode) {
    case SB_LINEUP: next = pos - 1; break;
    case SB_LINEDOWN: next = pos + 1; break;
    // A page is one row less than what shows, so one row stays in sight: with 8 visible the list
    // moves by 7.
    case SB_PAGEUP: next = pos - (m_nMaxVisible - 1); break;
    case SB_PAGEDOWN: next = pos + (m_nMaxVisible - 1); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: next = nPos; break;
    case SB_TOP: next = min; break;
    case SB_BOTTOM: next = max; break;
    default: return;
  }
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires.
  next = std::clamp(next, min, std::max(min, max));
  if (next == pos) return;
  // During a thumb drag only the list is moved here; the bar's position is left alone.
  if (nSBCode != SB_THUMBPOSITION && nSBCode != SB_THUMBTRACK) m_pScroll->SetScrollPos(next, TRUE);
  m_pList->SetTopIndex(next);
}

BOOL CMCPopUnrollWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = int(wParam & 0xFFFF);
  // Each command moves the list by one row. The repeating buttons go on sending it while held, so
  // the limits are tested each time.
  if (m_bUseButtons && m_pList != nullptr && (id == m_nUpID || id == m_nDownID)) {
    const int top = m_pList->GetTopIndex();
    bool changed = false;
    if (id == m_nUpID && top != 0) {
      m_pList->SetTopIndex(top - 1);
      changed = true;
    } else if (id == m_nDownID && top + m_nMaxVisible < m_pList->GetCount()) {
      m_pList->SetTopIndex(top + 1);
      changed = true;
    }
    if (changed) CheckDisableButtons();
  }
  return CWnd::OnCommand(wParam, lParam);
}

BOOL CMCPopUnrollWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header == nullptr || int(wParam) != m_nListID || header->code != kListPress || m_pList == nullptr ||
      m_pOwner == nullptr)
    return CWnd::OnNotify(wParam, lParam, pResult);
  // Stored before Close, which would otherwise put back the selection from the opening.
  m_nOpenSel = m_pList->GetCurSel();
  const int selection = m_nOpenSel;
  CMCComboBox* owner = m_pOwner;
  // The parent hears CBN_SELCHANGE while the pop-up is still open, and CBN_SELENDOK only after it
  // has closed.
  owner->SelectionChanged();
  // The focus going back from the pop-up must not take the console away.
  CMidiConsole* console = nullptr;
  // Climbs the parents to the console that holds the box; in any other window the result is null
  // and the flag is left out.
  for (CWnd* w = owner->GetParent(); w != nullptr && console == nullptr; w = w->GetParent())
    console = dynamic_cast<CMidiConsole*>(w);
  if (console != nullptr) console->m_bFollowActivation = false;
  Close();
  if (console != nullptr) console->m_bFollowActivation = true;
  owner->OnUnrollWndHide(selection);
  if (pResult != nullptr) *pResult = 0;
  return TRUE;
}

// ---- CMCComboBox -----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CMCComboBox, CWnd)

BEGIN_MESSAGE_MAP(CMCComboBox, CWnd)
  ON_WM_DESTROY()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CMCComboBox::CMCComboBox() : m_pPopUnroll(new CMCPopUnrollWnd) {}

CMCComboBox::~CMCComboBox() {
  // OnDestroy walks the child objects, so the window must go before they are deleted.
  if (m_hWnd != nullptr) DestroyWindow();
  delete m_pPopUnroll;
  delete m_pEdit;
  delete m_pStatic;
  delete m_pBtnUnroll;
}

BOOL CMCComboBox::CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD, LPCSTR, UINT) {
  return MacCreateControlView(parentWindow, bounds, plat::fourCC("MCCB"), nullptr);
}

BOOL CMCComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  m_nID = int(id);
  m_dwStyle = style;
  const DWORD kind = style & 15;
  // Simple and drop-down styles get an edit and the button; any other, such as CBS_DROPDOWNLIST,
  // gets a static that opens the pop-up itself.
  const bool edit = kind == CBS_SIMPLE || kind == CBS_DROPDOWN;
  if (edit) {
    if (m_pEdit == nullptr) m_pEdit = new CEdit;
    // Only one of edit and static exists at a time; SetRectangles and SetTextAlign take the edit
    // when there is one, else the static.
    delete m_pStatic;
    m_pStatic = nullptr;
  } else {
    if (m_pStatic == nullptr) m_pStatic = new CMCStatic;
    delete m_pEdit;
    m_pEdit = nullptr;
  }
  if (edit && m_pBtnUnroll == nullptr) m_pBtnUnroll = new CMCComboButton;
  m_bUseBtnUnroll = edit;
  if ((m_pEdit == nullptr && m_pStatic == nullptr) || (m_bUseBtnUnroll && m_pBtnUnroll == nullptr) ||
      m_pPopUnroll == nullptr)
    return FALSE;

  // Created hidden and shown only at the end, when the parts have their places.
  if (!CWnd::Create(nullptr, "MCComboBox", WS_CHILD, rect, parent, id)) return FALSE;
  const CRect client(0, 0, rect.right - rect.left, rect.bottom - rect.top);
  bool ok;
  // Child ids follow from the box's: for id 100 the edit is 201, the static 202, the button 203,
  // the list 204, the bar 205, and the up and down buttons 206 and 207.
  if (m_pEdit != nullptr)
    ok = m_pEdit->Create(WS_CHILD | WS_VISIBLE, client, this, UINT(2 * id + 1)) != FALSE;
  else
    ok = m_pStatic->Create("", WS_CHILD | WS_VISIBLE | kStaticCentre | kStaticNotify | kStaticCentreImage, client, this,
                           UINT(2 * id + 2)) != FALSE;
  m_hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(UINT_PTR(kComboCursor)));
  if (ok && m_bUseBtnUnroll) {
    ok = m_pBtnUnroll->Create("MCComboBox-BtnUnroll", WS_CHILD | WS_VISIBLE, CRect(0, 0, m_nBtnWidth, m_nBtnHeight),
                              this, UINT(2 * id + 3)) != FALSE;
    if (ok) m_pBtnUnroll->SetBitmaps(kUnrollUp, kUnrollDown);
  }
  if (ok) {
    // Owner and ids come before CreateEx, whose OnCreate fails without an owner and gives the ids
    // to the children.
    m_pPopUnroll->m_pOwner = this;
    m_pPopUnroll->SetMCIDs(int(2 * id + 4), int(2 * id + 5), int(2 * id + 6), int(2 * id + 7));
    ok = m_pPopUnroll->CreateEx(0, nullptr, "MCComboBox-PopUnroll", WS_POPUP, rect, this, 0) != FALSE;
  }
  if (!ok) {
    // Takes down whatever was created so far; the objects stay for the destructor.
    DestroyWindow();
    return FALSE;
  }
  CRect screen(rect);
  // SetRectangles expects screen coordinates, while the rectangle given here is in the parent's
  // client area.
  if (parent != nullptr) parent->ClientToScreen(&screen);
  SetRectangles(screen);
  ShowWindow(SW_SHOW);
  return TRUE;
}

BOOL CMCComboBox::SubclassDlgItem(UINT id, CWnd* parent) {
  if (parent == nullptr) return FALSE;
  CWnd* item = parent->GetDlgItem(int(id));
  if (item == nullptr || item == this) return FALSE;
  CRect rect;
  item->GetWindowRect(&rect);
  parent->ScreenToClient(&rect);
  // The dialog's own control gives up its id so that the new box can answer to it: 1138 becomes
  // 569. A dialog already using 569 would then have two controls with that id.
  item->SetDlgCtrlID(int(id >> 1));
  if (item->GetDlgCtrlID() != int(id >> 1)) return FALSE;
  const DWORD style = item->GetStyle();
  if (!Create(style, rect, parent, id)) return FALSE;
  if (CFont* font = item->GetFont()) SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  // Only now is there a list to fill. An item that is not a CComboBox casts to null and nothing is
  // copied.
  CopyData(dynamic_cast<CComboBox*>(item));
  const bool visible = (style & WS_VISIBLE) != 0 || item->IsWindowVisible();
  if (visible) item->ShowWindow(SW_HIDE);
  // Create has already shown the box, so a hidden original needs it hidden again.
  ShowWindow(visible ? SW_SHOW : SW_HIDE);
  return TRUE;
}

CListBox* CMCComboBox::List() const {
  // Null until the pop-up's list has a window, which is what lets the forwarding methods be called
  // at any time.
  if (m_pPopUnroll == nullptr || m_pPopUnroll->m_pList == nullptr || m_pPopUnroll->m_pList->GetSafeHwnd() == nullptr)
    return nullptr;
  return m_pPopUnroll->m_pList;
}

void CMCComboBox::Notify(UINT code) {
  if (m_pParent != nullptr)
    m_pParent->SendMessage(WM_COMMAND, WPARAM((UINT(m_nID) & 0xFFFF) | (code << 16)), reinterpret_cast<LPARAM>(m_hWnd));
}

void CMCComboBox::SetAllTexts(const CString& text) {
  // The box's own window text is kept equal, so reading the text of the box gives the selection.
  if (m_hWnd != nullptr) SetWindowText(text);
  if (m_pEdit != nullptr && m_pEdit->GetSafeHwnd() != nullptr) m_pEdit->SetWindowText(text);
  if (m_pStatic != nullptr && m_pStatic->GetSafeHwnd() != nullptr) m_pStatic->SetWindowText(text);
}

// Without a list the calls below give 0, null or an empty text; FindStringExact, InitStorage and
// SetItemHeight for an item give -1.
int CMCComboBox::AddString(LPCSTR text) { return List() ? List()->AddString(text) : 0; }
int CMCComboBox::InsertString(int index, LPCSTR text) { return List() ? List()->InsertString(index, text) : 0; }
int CMCComboBox::DeleteString(UINT index) { return List() ? List()->DeleteString(index) : 0; }
void CMCComboBox::ResetContent() {
  if (List()) List()->ResetContent();
}
int CMCComboBox::FindString(int startAfter, LPCSTR text) const { return List() ? List()->FindString(startAfter, text) : 0; }
int CMCComboBox::FindStringExact(int startAfter, LPCSTR text) const {
  return List() ? List()->FindStringExact(startAfter, text) : -1;
}
int CMCComboBox::SelectString(int startAfter, LPCSTR text) {
  if (!List()) return 0;
  const int found = List()->FindString(startAfter, text);
  if (found < 0) return found;
  // Goes through the box's own SetCurSel so that the shown text follows the list.
  SetCurSel(found);
  return found;
}
int CMCComboBox::GetCount() const { return List() ? List()->GetCount() : 0; }
int CMCComboBox::GetCurSel() const { return List() ? List()->GetCurSel() : 0; }
void CMCComboBox::GetLBText(int index, CString& text) const {
  if (List())
    List()->GetText(index, text);
  else
    text.Empty();
}
DWORD_PTR CMCComboBox::GetItemData(int index) const { return List() ? List()->GetItemData(index) : 0; }
int CMCComboBox::SetItemData(int index, DWORD_PTR data) { return List() ? List()->SetItemData(index, data) : 0; }
void* CMCComboBox::GetItemDataPtr(int index) const { return List() ? List()->GetItemDataPtr(index) : nullptr; }
int CMCComboBox::SetItemDataPtr(int index, void* data) { return List() ? List()->SetItemDataPtr(index, data) : 0; }
int CMCComboBox::GetTopIndex() const { return List() ? List()->GetTopIndex() : 0; }
int CMCComboBox::SetTopIndex(int index) { return List() ? List()->SetTopIndex(index) : 0; }
int CMCComboBox::InitStorage(int items, UINT bytes) { return List() ? List()->InitStorage(items, bytes) : -1; }

int CMCComboBox::SetCurSel(int index) {
  CListBox* list = List();
  if (list == nullptr) return 0;
  const int result = list->SetCurSel(index);
  // The text changes only when the list accepts the index; an accepted negative one clears it. No
  // notification is sent from here.
  if (result != LB_ERR) {
    CString text;
    if (index >= 0) list->GetText(index, text);
    SetAllTexts(text);
  }
  return result;
}

int CMCComboBox::SetItemHeight(int index, UINT height) {
  // As with a toolkit combo box, -1 means the box itself: its top stays and the parts are laid out
  // for the new height.
  if (index == -1) {
    CRect rect;
    GetWindowRect(&rect);
    rect.bottom = rect.top + int(height);
    SetRectangles(rect);
    return 0;
  }
  return List() ? List()->SetItemHeight(index, height) : -1;
}

void CMCComboBox::CopyData(CComboBox* source) {
  if (source == nullptr) return;
  ResetContent();
  for (int i = 0; i < source->GetCount(); ++i) {
    CString text;
    source->GetLBText(i, text);
    // The place returned is used, not i, because a sorted list may insert the string elsewhere.
    const int at = AddString(text);
    if (at < 0) continue;
    SetItemData(at, source->GetItemData(i));
    // A null pointer is skipped so that it does not overwrite the item data set just before.
    if (void* data = source->GetItemDataPtr(i)) SetItemDataPtr(at, data);
  }
  SetCurSel(source->GetCurSel());
}

void CMCComboBox::SetRectangles(CRect rect) {
  CWnd* text = m_pEdit != nullptr ? static_cast<CWnd*>(m_pEdit) : static_cast<CWnd*>(m_pStatic);
  if (m_hWnd == nullptr || text == nullptr || text->GetSafeHwnd() == nullptr || m_pPopUnroll == nullptr ||
      m_pPopUnroll->GetSafeHwnd() == nullptr)
    return;
  if (m_bUseBtnUnroll && (m_pBtnUnroll == nullptr || m_pBtnUnroll->GetSafeHwnd() == nullptr)) return;
  const int h = rect.Height();
  // The button is as wide as the box is high, whatever ChangeSizes set before.
  m_nBtnWidth = m_nBtnHeight = h;
  CRect inParent(rect);
  if (m_pParent != nullptr) m_pParent->ScreenToClient(&inParent);
  MoveWindow(&inParent, FALSE);
  // For a box of 120 by 20 the text runs from 0 to 99 and the button from 99 to 120; without a
  // button the text takes all 120.
  const int right = m_bUseBtnUnroll ? rect.Width() - h - 1 : rect.Width();
  text->MoveWindow(0, -kStaticAbove, right, kStaticAbove + kStaticBelow, FALSE);
  if (m_bUseBtnUnroll) m_pBtnUnroll->MoveWindow(rect.Width() - h - 1, 0, h + 1, h, FALSE);
  // Placed here as well as at each opening, where the box's position is read afresh.
  m_pPopUnroll->SetRectangles(rect);
}

void CMCComboBox::SetPopUnrollWndWidth(int width) {
  m_nPopUnrollWidth = width;
  CRect rect;
  GetWindowRect(&rect);
  SetRectangles(rect);
}

int CMCComboBox::GetPopUnrollWndWidth() const {
  // A width of 0 or less means as wide as the box.
  if (m_nPopUnrollWidth > 0) return m_nPopUnrollWidth;
  CRect client(0, 0, 0, 0);
  if (m_hWnd != nullptr) GetClientRect(&client);
  return client.Width();
}

void CMCComboBox::SetTextAlign(UINT align) {
  CWnd* text = m_pEdit != nullptr ? static_cast<CWnd*>(m_pEdit) : static_cast<CWnd*>(m_pStatic);
  if (text == nullptr || text->GetSafeHwnd() == nullptr) return;
  DWORD bits = 0;
  if (align & 6) bits |= 1;
  if (align & 2) bits |= 2;
  if (text == m_pEdit) {
    text->ModifyStyle(3, bits);
    return;
  }
  // The static shows its alignment from its creation on: it is made again
  // with the new one, keeping its place, text and id.
  CString current;
  m_pStatic->GetWindowTextA(current);
  CRect rect;
  m_pStatic->GetWindowRect(&rect);
  ScreenToClient(&rect);
  const DWORD style = (m_pStatic->GetStyle() & ~DWORD(3)) | bits | WS_CHILD | WS_VISIBLE;
  const int id = m_pStatic->GetDlgCtrlID();
  m_pStatic->DestroyWindow();
  m_pStatic->Create(current, style, rect, this, UINT(id));
}

int CMCComboBox::SetDlgCtrlID(int id) {
  m_nID = id;
  // The children are renumbered with the box, since OnCommand works out their ids from m_nID.
  if (m_pEdit != nullptr && m_pEdit->GetSafeHwnd() != nullptr) m_pEdit->SetDlgCtrlID(2 * id + 1);
  if (m_pStatic != nullptr && m_pStatic->GetSafeHwnd() != nullptr) m_pStatic->SetDlgCtrlID(2 * id + 2);
  if (m_pBtnUnroll != nullptr && m_pBtnUnroll->GetSafeHwnd() != nullptr && m_pBtnUnroll->GetDlgCtrlID() != 2 * id + 3)
    m_pBtnUnroll->SetDlgCtrlID(2 * id + 3);
  if (m_pPopUnroll != nullptr) m_pPopUnroll->SetMCIDs(2 * id + 4, 2 * id + 5, 2 * id + 6, 2 * id + 7);
  return CWnd::SetDlgCtrlID(id);
}

void CMCComboBox::ChangeSizes(int buttonWidth, int buttonHeight, int popButtonHeight, int itemHeight, int maxVisible,
                              int scrollWidth) {
  if (buttonWidth != -1) m_nBtnWidth = buttonWidth;
  if (buttonHeight != -1) m_nBtnHeight = buttonHeight;
  if (m_pPopUnroll != nullptr) m_pPopUnroll->ChangeSizes(popButtonHeight, itemHeight, maxVisible, scrollWidth);
}

void CMCComboBox::SetUseBtnUnroll(BOOL use) {
  if (use) {
    if (m_pBtnUnroll == nullptr) m_pBtnUnroll = new CMCComboButton;
  } else if (m_pBtnUnroll != nullptr) {
    if (m_pBtnUnroll->GetSafeHwnd() != nullptr) m_pBtnUnroll->DestroyWindow();
    delete m_pBtnUnroll;
    m_pBtnUnroll = nullptr;
  }
  m_bUseBtnUnroll = use;
}

void CMCComboBox::SelectionChanged() {
  if (List() == nullptr) return;
  // Copies the list's selection into the text before the parent is told, so its handler reads the
  // new text.
  SetCurSel(List()->GetCurSel());
  Notify(CBN_SELCHANGE);
}

void CMCComboBox::OnUnrollWndHide(int selection) {
  if (selection >= 0) {
    // Set once more, so the chosen item stands even if the CBN_SELCHANGE handler selected another.
    SetCurSel(selection);
    Notify(CBN_SELENDOK);
  } else {
    Notify(CBN_SELENDCANCEL);
  }
}

void CMCComboBox::OnDestroy() {
  // The pop-up is a window of its own, so it is destroyed here by name along with the children.
  for (CWnd* child : {static_cast<CWnd*>(m_pEdit), static_cast<CWnd*>(m_pStatic), static_cast<CWnd*>(m_pBtnUnroll),
                      static_cast<CWnd*>(m_pPopUnroll)})
    if (child != nullptr && child->GetSafeHwnd() != nullptr) child->DestroyWindow();
  CWnd::OnDestroy();
}

HBRUSH CMCComboBox::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (pWnd != nullptr && pWnd == m_pStatic && m_pBackBrush != nullptr && pDC != nullptr) {
    // Without the transparent mode the text would be drawn on its own background colour, over the
    // brush.
    pDC->SetBkMode(TRANSPARENT);
    return HBRUSH(m_pBackBrush->GetSafeHandle());
  }
  return CWnd::OnCtlColor(pDC, pWnd, nCtlColor);
}

BOOL CMCComboBox::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  // The hand-picked cursor is for the parts that open the pop-up; the edit keeps its own.
  if (pWnd != nullptr && m_hCursor != nullptr &&
      ((m_pStatic != nullptr && pWnd == m_pStatic) || (m_bUseBtnUnroll && pWnd == m_pBtnUnroll))) {
    ::SetCursor(m_hCursor);
    return TRUE;
  }
  return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

BOOL CMCComboBox::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = int(wParam & 0xFFFF);
  const UINT code = UINT(wParam >> 16) & 0xFFFF;
  if (id == 2 * m_nID + 1 && m_pEdit != nullptr) {
    if (code == EN_CHANGE) {
      CString text;
      m_pEdit->GetWindowTextA(text);
      // Only the box's own text is set: SetAllTexts would write back into the edit while the user
      // types.
      SetWindowText(text);
      Notify(CBN_EDITCHANGE);
    } else if (code == EN_KILLFOCUS) {
      Notify(CBN_KILLFOCUS);
    }
    return TRUE;
  }
  // Commands of the static and of the unroll button both open the pop-up.
  if ((id == 2 * m_nID + 2 || id == 2 * m_nID + 3) && m_pPopUnroll != nullptr) m_pPopUnroll->Open();
  return CWnd::OnCommand(wParam, lParam);
}

BOOL CMCComboBox::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_SETFONT) {
    // The parameter carries a CFont pointer, not a font handle, so senders must pass one as
    // SubclassDlgItem does.
    CFont* font = reinterpret_cast<CFont*>(wParam);
    SetFont(font, BOOL(lParam));
    if (m_pEdit != nullptr) m_pEdit->SetFont(font, BOOL(lParam));
    if (m_pStatic != nullptr) m_pStatic->SetFont(font, BOOL(lParam));
    // The list lives in the pop-up, so it is given the font separately from the box's own
    // children.
    if (m_pPopUnroll != nullptr && m_pPopUnroll->m_pList != nullptr) m_pPopUnroll->m_pList->SetFont(font, BOOL(lParam));
    if (pResult != nullptr) *pResult = 0;
    return TRUE;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}
