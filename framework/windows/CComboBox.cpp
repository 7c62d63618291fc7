// CComboBox: creation, items, choice, item data and the control's events.
#include "framework/windows/CComboBox.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/drawing/CDC.h"
#include "framework/foundation/Win32Memory.h"
#include "framework/windows/AfxWindowHelpers.h"
#include "framework/windows/Win32Windows.h"
#include "platform/events/EventTarget.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/menus/Menu.h"
#include "platform/text/TextEncoding.h"
#include "platform/windows/Handles.h"
#include "platform/windows/PopupButton.h"
#include "platform/windows/TextField.h"
#include "platform/windows/View.h"

namespace {

// Together with kLimitTag this is the key under which LimitText stores the limit on the view and
// OnTextFieldShouldChangeInRange finds it again.
constexpr plat::FourCC kComboBoxCreator = plat::fourCC("ORKN");
constexpr plat::FourCC kLimitTag = plat::fourCC("CBPL");
// Menu item attributes of the popup's items.
constexpr uint32_t kItemUpdateSingleItem = 0x4000;
constexpr uint32_t kItemCustomDraw = 0x800;

// Length in UTF-16 units, not bytes or characters: an accented letter of two UTF-8 bytes counts 1,
// a character outside the basic plane (four bytes) counts 2.
size_t Utf16Length(const std::string& utf8) {
  std::u16string s;
  plat::Utf8ToUtf16(utf8.data(), utf8.size(), s);
  return s.size();
}

}  // namespace

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

BEGIN_MESSAGE_MAP(CComboBox, CWnd)
  ON_MAC_EVENT(WM_MAC_VALUEFIELDCHANGED)
  ON_MAC_EVENT(WM_MAC_COMBOITEMSELECTED)
  ON_MAC_EVENT(WM_MAC_SELCHANGED)
  ON_MAC_EVENT(WM_MAC_TEXTDIDCHANGE)
  ON_MAC_EVENT(WM_MAC_MENUDRAWITEM)
  ON_MAC_EVENT(WM_MAC_TEXTSHOULDCHANGE)
  ON_MAC_EVENT(WM_MAC_COMMANDPROCESS)
END_MESSAGE_MAP()

CComboBox::CComboBox() : m_nCurSel(CB_ERR), m_pLastCommand(nullptr) { m_kind = plat::fourCC("Comb"); }

// The window is destroyed while the object is still a complete CComboBox. The reference that
// OnCommandProcess took on the last event is given back here.
CComboBox::~CComboBox() {
  DestroyWindow();
  if (m_pLastCommand) m_pLastCommand->release();
}

// Null when the view has no popup button, so callers test the result or check IsPopup first.
plat::Menu* CComboBox::PopupMenu() const {
  plat::PopupButton* b = plat::PopupButton::of(PlatformView());
  return b ? b->menu() : nullptr;
}

plat::TextField* CComboBox::ComboField() const { return plat::TextField::of(PlatformView()); }

// ---- Creation ----------------------------------------------------------------

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  RECT r = rect;
  // Win32 callers often give a height that includes the dropped list, but here the rectangle is
  // that of the closed control: top 10 and bottom 210 become 10 and 30. Smaller heights are kept.
  if (r.bottom - r.top > 20) r.bottom = r.top + 20;
  return CWnd::Create("COMBOBOX", nullptr, dwStyle, r, pParentWnd, nID);
}

BOOL CComboBox::CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD, LPCSTR lpszText, UINT nID) {
  if (!parentWindow) return FALSE;
  std::string title;
  if (lpszText && !plat::ToUtf8WithFallback(lpszText, std::strlen(lpszText), title)) return FALSE;
  if (!MacCreateControlView(parentWindow, bounds, plat::fourCC("Comb"), title.c_str())) return FALSE;
  if (!plat::PopupButton::attachTo(PlatformView(), int16_t(nID))) {
    // The view already exists at this point, so a failed attach has to dispose it and clear
    // m_hView; otherwise the object would go on using a view that is gone.
    PlatformView()->dispose();
    m_hView = nullptr;
    return FALSE;
  }
  return TRUE;
}

void CComboBox::InstallHandlers() {
  CWnd::InstallHandlers();
  // Owner-drawn popups have their items measured and drawn through the map.
  if ((GetStyle() & CBS_OWNERDRAWFIXED) && PopupMenu()) InstallEventHandlers(PopupMenu()->target(), true);
}

// ---- Items -------------------------------------------------------------------

int CComboBox::GetCount() const {
  // A combo box is either a popup button with a menu or an editable text field with a list, and
  // most item methods branch on this. When the control is missing the count is CB_ERR (-1), which
  // makes AddString pass -1 to InsertString, where it is refused.
  if (IsPopup()) {
    plat::Menu* m = PopupMenu();
    return m ? int(m->countItems()) : CB_ERR;
  }
  if (IsEditable()) {
    plat::TextField* f = ComboField();
    return f ? int(f->itemCount()) : CB_ERR;
  }
  return CB_ERR;
}

int CComboBox::GetCurSel() const {
  // An editable combo remembers its choice in m_nCurSel, which OnControlSelChanged sets and typing
  // clears. A popup's view value counts from 1, with 0 for no choice: 3 is index 2, and 0 becomes
  // -1, which is CB_ERR.
  if (IsEditable()) return m_nCurSel;
  plat::View* v = PlatformView();
  return v ? int(v->value()) - 1 : CB_ERR;
}

int CComboBox::SetCurSel(int nSelect) {
  if (nSelect < -1 || nSelect >= GetCount()) return CB_ERR;
  if (plat::View* v = PlatformView()) {
    // The flag marks the change as the program's own: while it is set, the event handlers below do
    // not report a choice to the parent. It must be cleared after the call, or later choices by
    // the user would be lost.
    m_bSettingValue = true;
    v->setValue(nSelect + 1);
    v->setNeedsDisplay();
    m_bSettingValue = false;
  }
  return nSelect;
}

int CComboBox::AddString(LPCSTR lpszString) { return InsertString(GetCount(), lpszString); }

int CComboBox::InsertString(int nIndex, LPCSTR lpszString) {
  int count = GetCount();
  // An index equal to the count is allowed and appends the item; AddString relies on this.
  if (nIndex < 0 || nIndex > count) return CB_ERR;
  std::string text;
  // Without CBS_HASSTRINGS, lpszString is not text but the caller's value: the item gets an empty
  // title, and the pointer is stored as its item data once the insertion has succeeded.
  if (GetStyle() & CBS_HASSTRINGS) {
    if (!lpszString || !plat::ToUtf8WithFallback(lpszString, std::strlen(lpszString), text)) return CB_ERR;
  }
  if (IsEditable()) {
    plat::TextField* f = ComboField();
    if (!f || !f->insertItem(size_t(nIndex), text)) return CB_ERR;
  } else if (IsPopup()) {
    plat::Menu* m = PopupMenu();
    uint32_t attributes = kItemUpdateSingleItem | ((GetStyle() & CBS_OWNERDRAWFIXED) ? kItemCustomDraw : 0);
    if (!m || !m->insertItem(uint16_t(nIndex), text, 0, attributes)) return CB_ERR;
    m_bSettingValue = true;
    // The view's value is the index plus 1, so its maximum has to grow with the menu for the new
    // item to be selectable. The flag keeps a value event caused by this from passing as a choice.
    PlatformView()->setMaximum(int32_t(m->countItems()));
    m_bSettingValue = false;
  } else {
    return CB_ERR;
  }
  if (!(GetStyle() & CBS_HASSTRINGS)) SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(lpszString));
  return nIndex;
}

int CComboBox::DeleteString(UINT nIndex) {
  int count = GetCount();
  // Both tests are needed: with no items UINT(count - 1) is the largest UINT, which no index
  // exceeds, so only the count test refuses the call.
  if (nIndex > UINT(count - 1) || count <= 0) return CB_ERR;
  if (IsEditable()) {
    if (!ComboField()->removeItem(nIndex)) return CB_ERR;
  } else if (IsPopup()) {
    if (!PopupMenu()->deleteItem(uint16_t(nIndex + 1))) return CB_ERR;
    PlatformView()->setNeedsDisplay();  // the shown list follows the menu
  } else {
    return CB_ERR;
  }
  return GetCount();
}

void CComboBox::ResetContent() {
  // The choice is cleared while the items still exist, and SetCurSel does it without telling the
  // parent.
  SetCurSel(-1);
  if (IsPopup()) {
    if (plat::Menu* m = PopupMenu())
      while (m->countItems() > 0) m->deleteItem(1);
    if (plat::View* v = PlatformView()) v->setNeedsDisplay();
  } else if (IsEditable()) {
    if (plat::TextField* f = ComboField())
      while (f->itemCount() >= 1) f->removeItem(0);
  }
}

// Gives the item's UTF-8 text for the length, copy and search methods. Menu items count from 1 and
// field items from 0, hence the + 1 for the menu only. The index is not checked here; the callers
// keep it in range.
bool CComboBox::ItemText(int nIndex, std::string* text) const {
  if (IsPopup()) {
    plat::Menu* m = PopupMenu();
    if (!m) return false;
    *text = m->itemText(uint16_t(nIndex + 1));
    return true;
  }
  if (IsEditable()) {
    plat::TextField* f = ComboField();
    return f && f->itemText(size_t(nIndex), text);
  }
  return false;
}

int CComboBox::GetLBText(int nIndex, LPSTR lpszText) const {
  if (nIndex < 0 || nIndex >= GetCount()) return CB_ERR;
  std::string text;
  if (!ItemText(nIndex, &text)) return 0;
  if (!lpszText) return 0;
  // Copies UTF-8 bytes and the final null, so the buffer must be sized in bytes. GetLBTextLen
  // counts UTF-16 units and can be too small: an accented letter has length 1 but needs 2 bytes
  // plus the null. GetLBTextMaxUtf8Len plus 1 is enough.
  std::memcpy(lpszText, text.c_str(), text.size() + 1);
  return int(text.size());
}

void CComboBox::GetLBText(int nIndex, CString& rString) const {
  int size = GetLBTextMaxUtf8Len(nIndex);
  // A bad index leaves rString as it was.
  if (size < 0) return;
  LPSTR buffer = rString.GetBufferSetLength(size + 1);
  // The buffer starts as an empty string because GetLBText can return without writing to it.
  // ReleaseBuffer then cuts the string from the worst-case size to the bytes really copied.
  buffer[0] = '\0';
  int n = GetLBText(nIndex, buffer);
  rString.ReleaseBuffer(n < 0 ? 0 : n);
}

int CComboBox::GetLBTextLen(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetCount()) return CB_ERR;
  std::string text;
  return ItemText(nIndex, &text) ? int(Utf16Length(text)) : 0;
}

int CComboBox::GetLBTextMaxUtf8Len(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetCount()) return CB_ERR;
  std::string text;
  // At most three bytes for each UTF-16 unit.
  return ItemText(nIndex, &text) ? int(Utf16Length(text) * 3) : 0;
}

// Finds the first item after nStartAfter that begins with the given bytes, case included; -1
// starts at item 0. The search ends at the last item and does not wrap round to the front. An
// empty string matches the first item looked at.
int CComboBox::FindString(int nStartAfter, LPCSTR lpszString) const {
  if (nStartAfter < -1 || !lpszString) return CB_ERR;
  size_t n = std::strlen(lpszString);
  int count = GetCount();
  for (int i = nStartAfter + 1; i < count; ++i) {
    std::string text;
    if (ItemText(i, &text) && text.compare(0, n, lpszString) == 0 && text.size() >= n) return i;
  }
  return CB_ERR;
}

// Here the whole text must match, where FindString is content with a prefix: "Re" finds "Red"
// there but not here.
int CComboBox::SelectString(int nStartAfter, LPCSTR lpszString) {
  int count = GetCount();
  if (nStartAfter < -1 || nStartAfter > count - 1 || !lpszString) return CB_ERR;
  std::string wanted;
  if (!plat::ToUtf8WithFallback(lpszString, std::strlen(lpszString), wanted)) return CB_ERR;
  // Only a popup button's items are searched.
  plat::Menu* m = PopupMenu();
  if (!IsPopup() || !m) return CB_ERR;
  for (int i = std::max(nStartAfter, 0); i < count; ++i) {
    std::string text;
    if (!ItemText(i, &text)) return 0;
    if (text == wanted) {
      // Not marked as set by the program: reported as the user's choice.
      PlatformView()->setValue(i + 1);
      PlatformView()->setNeedsDisplay();
      return i;
    }
  }
  return CB_ERR;
}

// Item data is kept in m_itemData under the item's index, not in the control. An item without data
// gives CB_ERR, so GetItemDataPtr then returns a pointer with all bits set, not null, and a stored
// -1 cannot be told from a failure.
DWORD_PTR CComboBox::GetItemData(int nIndex) const {
  if (!IsWindow(m_hWnd) || nIndex < 0 || nIndex > GetCount()) return DWORD_PTR(CB_ERR);
  auto it = m_itemData.find(nIndex);
  return it == m_itemData.end() ? DWORD_PTR(CB_ERR) : it->second;
}

void* CComboBox::GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }

int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData) {
  if (!IsWindow(m_hWnd) || nIndex < 0 || nIndex > GetCount()) return CB_ERR;
  m_itemData[nIndex] = dwItemData;
  return 1;
}

int CComboBox::SetItemDataPtr(int nIndex, void* pData) {
  return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData));
}

// Only stores the limit on the view; text already in the field is not shortened. The limit takes
// effect at the next edit, in OnTextFieldShouldChangeInRange. A popup has no text to edit and
// gives CB_ERR.
int CComboBox::LimitText(int nMaxChars) {
  plat::View* v = PlatformView();
  if (!v || v->kind() != plat::kComboBoxFieldKind) return CB_ERR;
  plat::setProperty(v->handle(), kComboBoxCreator, kLimitTag, intptr_t(nMaxChars));
  return 1;
}

BOOL CComboBox::GetDroppedState() const {
  plat::PopupButton* b = plat::PopupButton::of(PlatformView());
  return b && b->isMenuOpen();
}

// Only index -1, which Win32 uses for the selection field, has a height, and it is that of the
// whole view. SetItemHeight follows the same rule and resizes the view's frame.
int CComboBox::GetItemHeight(int nIndex) const {
  plat::View* v = PlatformView();
  if (nIndex != -1 || !v) return CB_ERR;
  return int(v->frame().size.height);
}

int CComboBox::SetItemHeight(int nIndex, UINT cyItemHeight) {
  plat::View* v = PlatformView();
  if (nIndex != -1 || !v) return CB_ERR;
  plat::Rect f = v->frame();
  f.size.height = double(cyItemHeight);
  v->setFrame(f);
  return 0;
}

// Owner-draw messages that went to the parent come back here for the control's own virtual
// methods; TRUE says that they were dealt with. Comparing is the one case with an answer, so
// CompareItem runs only when pResult can take it.
BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  switch (message) {
    case WM_DRAWITEM: DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam)); return TRUE;
    case WM_MEASUREITEM: MeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)); return TRUE;
    case WM_DELETEITEM: DeleteItem(reinterpret_cast<DELETEITEMSTRUCT*>(lParam)); return TRUE;
    case WM_COMPAREITEM:
      if (pResult) *pResult = CompareItem(reinterpret_cast<COMPAREITEMSTRUCT*>(lParam));
      return TRUE;
    default: return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  }
}

// ---- Events ------------------------------------------------------------------

void CComboBox::NotifyParent(CWnd* parent, UINT nCode) {
  if (!parent) return;
  // The code goes in the high word and the control's ID in the low word: CBN_SELCHANGE (1) from
  // control 1001 (0x3E9) gives 0x000103E9. The mask keeps a negative ID from spilling into the
  // code.
  parent->SendMessage(WM_COMMAND, WPARAM((nCode << 16) | (UINT(GetDlgCtrlID()) & 0xFFFF)),
                      reinterpret_cast<LPARAM>(m_hWnd));
}

// Does not tell the parent itself: a value change by the user is sent on as a selection event, and
// the parent hears of a new choice through OnControlSelChanged.
void CComboBox::OnControlValueFieldChanged() {
  SetHandlerResult(false);
  if (m_bSettingValue || !m_hView) return;
  AfxSendSelChangedEvent(m_hView, GetLastEventTime());
}

void CComboBox::OnControlSelChanged(int index) {
  if (!m_pParent) return;
  // Choosing the same item again in an editable combo is not reported twice. Typing resets
  // m_nCurSel to CB_ERR, so picking that item after an edit counts as a new choice.
  if (IsEditable() && index == m_nCurSel) return;
  m_nCurSel = index;
  // The index is recorded even when the program set the value; only the notification is held back.
  if (!m_bSettingValue) NotifyParent(m_pParent, CBN_SELCHANGE);
}

void CComboBox::OnCommandProcess(UINT commandID) {
  SetHandlerResult(false);
  // The command rises from the view's target to the window's, where this
  // object listens as well: it counts once.
  plat::Event* e = GetCurrentEvent();
  if (!e || e == m_pLastCommand) return;
  if (m_pLastCommand) m_pLastCommand->release();
  // Events are compared by address, so the last one is kept alive: if it were freed, a new event
  // could get the same address and be taken for one already counted.
  m_pLastCommand = e->retain();
  plat::View* v = PlatformView();
  if (commandID != 0 && v && commandID == UINT(v->id().id)) NotifyParent(GetParent(), CBN_SELENDOK);
}

// Decides whether an edit may happen by building the text as it would be afterwards and comparing
// its UTF-16 length with the limit. With "hello" and a limit of 6, adding "ab" at the end gives 7
// and is refused with a beep, while replacing "lo" by "xyz" gives 6 and passes. A view without a
// stored limit accepts every edit.
BOOL CComboBox::OnTextFieldShouldChangeInRange(int64_t location, int64_t length, const CString& newText) {
  intptr_t limit = 0;
  plat::View* v = PlatformView();
  if (!v || !plat::getProperty(v->handle(), kComboBoxCreator, kLimitTag, &limit)) {
    SetHandlerResult(false);
    return TRUE;
  }
  std::u16string text, added;
  plat::Utf8ToUtf16(v->text().data(), v->text().size(), text);
  plat::Utf8ToUtf16(newText.GetString(), size_t(newText.GetLength()), added);
  // Location and length are cut to the text, since replace throws for a start past the end. For
  // five units, location 9 and length 3 become 5 and 0, which appends.
  size_t at = std::min(size_t(std::max<int64_t>(location, 0)), text.size());
  text.replace(at, std::min(size_t(std::max<int64_t>(length, 0)), text.size() - at), added);
  if (int64_t(text.size()) <= int64_t(limit)) {
    SetHandlerResult(false);
    return TRUE;
  }
  MessageBeep(30);
  return FALSE;
}

void CComboBox::OnTextFieldDidChange() {
  SetHandlerResult(false);
  // Edited text no longer stands for a list item, so the choice is dropped before the parent is
  // told and a handler that asks for it gets CB_ERR.
  m_nCurSel = CB_ERR;
  NotifyParent(m_pParent, CBN_EDITCHANGE);
}

// ---- The bridge's handler for text changes an editable combo may refuse ----

namespace {

int32_t OnMacTextFieldShouldChangeInRange(plat::EventHandlerCallRef call, plat::Event* e, void* data) {
  // Each handler here pairs this call with ReleaseHandlerData, which also supplies the value
  // returned to the event system. That is why the conditions are nested: an early return would
  // skip the release.
  CCmdTarget::PrepareHandlerData(call, e);
  auto* info = static_cast<CCmdTarget::HandlerInfo*>(data);
  auto* combo = info ? dynamic_cast<CComboBox*>(info->owner) : nullptr;
  plat::TextRange range;
  const std::string* text = nullptr;
  plat::View* own = combo ? combo->PlatformView() : nullptr;
  // Only events for the view's own target are taken, not those for another target on which this
  // object listens.
  if (own && info->target == own->target() && e->get(plat::kEventParamTextSelection, plat::typeCFRange, range) &&
      e->get(plat::kEventParamCandidateText, plat::typePointer, text) && text) {
    // The result starts as handled and the combo sets it back to false when it accepts the edit,
    // so only a refused edit keeps the event from going on. The BOOL it returns is not needed
    // here.
    CCmdTarget::SetHandlerResult(true);
    combo->OnTextFieldShouldChangeInRange(range.location, range.length, CString(text->c_str()));
  }
  return CCmdTarget::ReleaseHandlerData();
}

// ---- Owner-drawn popup items ----
// The menu's measure and draw events carry the item ('item', a 16-bit
// index from 1); measuring answers the size in 'mitw' or 'mith' (16-bit),
// drawing brings the state ('mdrs': 1 selected, 3 disabled), the drawing
// context and the item's bounds ('mitb').
constexpr plat::FourCC kParamMenuItemIndex = plat::fourCC("item");
constexpr plat::FourCC kTypeMenuItemIndex = plat::fourCC("midx");
constexpr plat::FourCC kParamMenuItemWidth = plat::fourCC("mitw");
constexpr plat::FourCC kParamMenuItemHeight = plat::fourCC("mith");
constexpr plat::FourCC kTypeShort = plat::fourCC("shrt");
constexpr plat::FourCC kParamMenuDrawState = plat::fourCC("mdrs");
constexpr plat::FourCC kParamMenuItemBounds = plat::fourCC("mitb");

// The combo box the menu event is for and the item (index - 1); null when
// the owner is no combo box with a parent.
CComboBox* OwnerDrawnCombo(void* data, plat::Event* e, int* item) {
  auto* info = static_cast<CCmdTarget::HandlerInfo*>(data);
  auto* combo = info ? dynamic_cast<CComboBox*>(info->owner) : nullptr;
  uint16_t index = 0;
  // The parent is required because both callers send it a message without testing for null. The
  // item is written only on success.
  if (!combo || !combo->GetParent() || !e->get(kParamMenuItemIndex, kTypeMenuItemIndex, index)) return nullptr;
  *item = int(index) - 1;
  return combo;
}

int32_t OnMacMenuMeasureItem(plat::EventHandlerCallRef call, plat::Event* e, void* data) {
  CCmdTarget::PrepareHandlerData(call, e);
  int item = 0;
  if (CComboBox* combo = OwnerDrawnCombo(data, e, &item)) {
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_COMBOBOX;
    mis.CtlID = UINT(combo->GetDlgCtrlID());
    mis.itemID = UINT(item);
    if (!(combo->GetStyle() & CBS_HASSTRINGS)) mis.itemData = combo->GetItemData(item);
    CCmdTarget::SetHandlerResult(true);
    // A zero answer means that the parent did not measure the item; the event is then marked as
    // not handled and no size is set.
    if (combo->GetParent()->SendMessage(WM_MEASUREITEM, WPARAM(mis.CtlID), reinterpret_cast<LPARAM>(&mis))) {
      // Width and height come as separate events, and the parent is asked each time. If it fills
      // in width 90 and height 18, the width event takes the 90 and the height event the 18.
      const bool width = e->kind() == plat::kEventMenuMeasureItemWidth;
      int16_t size = int16_t(width ? mis.itemWidth : mis.itemHeight);
      e->set(width ? kParamMenuItemWidth : kParamMenuItemHeight, kTypeShort, size);
    } else {
      CCmdTarget::SetHandlerResult(false);
    }
  }
  return CCmdTarget::ReleaseHandlerData();
}

int32_t OnMacMenuDrawItemContent(plat::EventHandlerCallRef call, plat::Event* e, void* data) {
  CCmdTarget::PrepareHandlerData(call, e);
  int item = 0;
  plat::GraphicsContext* gc = nullptr;
  plat::Rect bounds;
  CComboBox* combo = OwnerDrawnCombo(data, e, &item);
  if (combo && e->get(plat::kEventParamDrawingContext, plat::typeDrawingContext, gc) && gc &&
      e->get(kParamMenuItemBounds, plat::typeHIRect, bounds)) {
    // The platform draws the item first.
    CCmdTarget::CallNextEventHandler();
    uint32_t state = 0;
    e->get(kParamMenuDrawState, plat::typeUInt32, state);
    // The parent draws straight into the menu's context, so its state is saved first and restored
    // after, and changes to clipping or colours do not reach the items drawn next. The inner block
    // ends the CDC's life before the restore.
    gc->saveGState();
    {
      CDC dc(nullptr, AfxHdcFromContext(gc));
      DRAWITEMSTRUCT dis{};
      dis.CtlType = ODT_COMBOBOX;
      dis.CtlID = UINT(combo->GetDlgCtrlID());
      dis.itemID = UINT(item);
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = state == 3 ? UINT(ODS_DISABLED) : state == 1 ? UINT(ODS_SELECTED) : 0u;
      dis.hwndItem = combo->m_hWnd;
      dis.hDC = dc.GetSafeHdc();
      // Right and bottom are summed before the fraction is cut: origin 10.5 and width 20.7 give
      // left 10 and right 31, where adding the cut values would give 30.
      dis.rcItem = RECT{LONG(bounds.origin.x), LONG(bounds.origin.y), LONG(bounds.origin.x + bounds.size.width),
                        LONG(bounds.origin.y + bounds.size.height)};
      dis.itemData = combo->GetItemData(item);
      CCmdTarget::SetHandlerResult(true);
      combo->GetParent()->SendMessage(WM_DRAWITEM, WPARAM(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
    }
    gc->restoreGState();
  }
  return CCmdTarget::ReleaseHandlerData();
}

// The variable exists so that its initializer runs during static initialization and registers the
// three handlers with CCmdTarget. Without it, text limits would not be enforced and owner-drawn
// items would be neither measured nor drawn by the parent.
const bool g_comboBoxRegistered = [] {
  CCmdTarget::SetHandlerFunction(CCmdTarget::kOnMacTextFieldShouldChangeInRange, OnMacTextFieldShouldChangeInRange);
  CCmdTarget::SetHandlerFunction(CCmdTarget::kOnMacMenuMeasureItem, OnMacMenuMeasureItem);
  CCmdTarget::SetHandlerFunction(CCmdTarget::kOnMacMenuDrawItemContent, OnMacMenuDrawItemContent);
  return true;
}();

}  // namespace
