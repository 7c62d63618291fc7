/*
 * Fills, measures and paints two colour lists that share the swatch and label helpers below but
 * keep their items differently. The combo holds its items in a vector parallel to its entries and
 * rewrites the entry data after each change; the list box has the entry data as its sole record of
 * an item. In both, an insertion makes the entry first and the item after it, so a refused entry
 * leaves nothing to free. Painting finds the item again by its index, and an index without an item
 * paints nothing.
 */
#include "midi-ui/CColorPickers.h"

#include <cstdlib>

#include "framework/drawing/CBrush.h"
#include "framework/drawing/CDC.h"
#include "framework/drawing/CFont.h"
#include "framework/drawing/CPen.h"
#include "framework/foundation/Win32Memory.h"
#include "framework/foundation/WinGdi.h"
#include "framework/windows/CClientDC.h"
#include "platform/windows/DataBrowser.h"

namespace {

// The swatch of an entry: its rectangle shrunk by 2 on every side, made
// square on its left edge.
CRect SwatchRect(const CRect& entry) {
  CRect swatch(entry);
  swatch.DeflateRect(2, 2);
  // An entry of 100 by 16 at the origin shrinks to 2..98 by 2..14; its height of 12 then sets the
  // right edge to 14.
  swatch.right = swatch.left + swatch.Height();
  return swatch;
}

// Height from the window's font, width from the label in that font; false
// (measures unchanged) for a window without a font.
bool MeasureEntry(CWnd* wnd, const ColorPickerItem* item, MEASUREITEMSTRUCT* mis) {
  CFont* font = wnd->GetFont();
  if (!font) return false;
  LOGFONT lf{};
  font->GetLogFont(&lf);
  // A negative lfHeight gives the character height and a positive one the cell height, so the sign
  // is dropped: -12 makes entries 12 high.
  const int height = std::abs(int(lf.lfHeight));
  mis->itemHeight = UINT(height);
  if (item && wnd->GetSafeHwnd()) {
    CClientDC dc(wnd);
    CFont* old = dc.SelectObject(font);
    // Room for the label, a square as wide as the entry is high, and 3 spare: a label 40 wide in a
    // font 12 high gives 55.
    mis->itemWidth = UINT(dc.GetTextExtent(item->label).cx + height + 3);
    dc.SelectObject(old);
  }
  return true;
}

// The swatch filled with the item's colour, outlined with the current pen,
// then the label after it in the text colour on a transparent background.
void DrawSwatchAndLabel(CDC* dc, const CRect& entry, const ColorPickerItem& item, COLORREF text, int labelDy,
                        UINT format) {
  const CRect swatch = SwatchRect(entry);
  CBrush fill(item.colour);
  CBrush* oldBrush = dc->SelectObject(&fill);
  dc->Rectangle(&swatch);
  // The old brush goes back before fill is destroyed at the end of the function; a brush must not
  // be deleted while a DC still has it selected.
  dc->SelectObject(oldBrush);
  CRect label(swatch.right + 1, entry.top, entry.right, entry.bottom);
  label.OffsetRect(0, labelDy);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldText = dc->SetTextColor(text);
  dc->DrawText(item.label, &label, format);
  dc->SetTextColor(oldText);
  dc->SetBkMode(oldMode);
}

}  // namespace

// ---- CColorCombo ----

CColorCombo::~CColorCombo() {
  for (ColorComboItem* item : m_items) delete item;
}

int CColorCombo::AddItem(COLORREF colour, const CString& label) { return InsertItem(GetCount(), colour, label); }

int CColorCombo::InsertItem(int index, COLORREF colour, const CString& label) {
  // Refuses to go on unless combo and vector have the same length, since one index serves both. An
  // index equal to the count is allowed and appends.
  if (index < 0 || index > GetCount() || size_t(GetCount()) != m_items.size()) return CB_ERR;
  const int at = InsertString(index, "");
  if (at == CB_ERR) return CB_ERR;
  m_items.insert(m_items.begin() + at, new ColorComboItem{colour, label});
  RenumberItemData();
  return at;
}

void CColorCombo::RemoveItem(int index) {
  // The combo's entry goes first; if the combo refuses, the item stays alive and the two sides
  // still match.
  if (index < 0 || size_t(index) >= m_items.size() || DeleteString(UINT(index)) == CB_ERR) return;
  delete m_items[size_t(index)];
  m_items.erase(m_items.begin() + index);
  RenumberItemData();
}

CColorCombo::ColorComboItem* CColorCombo::GetItem(int index) const {
  return index >= 0 && size_t(index) < m_items.size() ? m_items[size_t(index)] : nullptr;
}

void CColorCombo::RenumberItemData() {
  for (size_t i = 0; i < m_items.size(); ++i) SetItemDataPtr(int(i), m_items[i]);
}

int CColorCombo::GetBorder(CComboBox* combo) {
  if (!combo) return 0;
  CRect client;
  combo->GetClientRect(&client);
  return client.Height() - combo->GetItemHeight(-1);
}

BOOL CColorCombo::PreCreateWindow(CREATESTRUCT& cs) {
  // Without CBS_HASSTRINGS the combo keeps only a data value for an entry and no text, which is
  // why the insertions pass an empty string and the labels stay in m_items.
  cs.style &= ~DWORD(CBS_SIMPLE | CBS_DROPDOWN | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS);
  cs.style |= CBS_OWNERDRAWFIXED | CBS_DROPDOWNLIST;
  return CComboBox::PreCreateWindow(cs);
}

void CColorCombo::OnDraw(CDC* pDC) {
  // The base class paints first; the selected entry is then painted over it through DrawItem with
  // a request built here. Its itemState stays 0, so the closed field is not highlighted. With no
  // selection the index is -1, GetItem gives null and DrawItem returns at once.
  CComboBox::OnDraw(pDC);
  if (!pDC) return;
  const int sel = GetCurSel();
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_COMBOBOX;
  dis.CtlID = UINT(GetDlgCtrlID());
  dis.itemID = UINT(sel);
  dis.itemAction = ODA_DRAWENTIRE;
  dis.hwndItem = GetSafeHwnd();
  dis.hDC = pDC->GetSafeHdc();
  CRect client;
  GetClientRect(&client);
  client.OffsetRect(1, 1);
  dis.rcItem = client;
  dis.itemData = reinterpret_cast<ULONG_PTR>(GetItem(sel));
  DrawItem(&dis);
}

void CColorCombo::DrawItem(DRAWITEMSTRUCT* dis) {
  if (!dis) return;
  CDC* dc = CDC::FromHandle(dis->hDC);
  // The entry's item by its index: the data handed in may be a stale value.
  const ColorComboItem* item = GetItem(int(dis->itemID));
  if (!dc || int(dis->itemID) < 0 || !item) return;
  // Highlight colours apply only while the list is dropped down.
  const bool highlighted = (dis->itemState & (ODS_SELECTED | ODS_FOCUS)) && GetDroppedState();
  CRect entry(dis->rcItem);
  // The swatch moves 3 right and 1 down; the label's offset of -1 below takes it back to the
  // entry's own vertical position.
  entry.OffsetRect(3, 1);
  DrawSwatchAndLabel(dc, entry, *item, GetSysColor(highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT), -1,
                     DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | DT_EXTERNALLEADING);
}

void CColorCombo::MeasureItem(MEASUREITEMSTRUCT* mis) {
  if (mis && !MeasureEntry(this, GetItem(int(mis->itemID)), mis)) CComboBox::MeasureItem(mis);
}

// ---- CColorListBox ----

CColorListBox::~CColorListBox() { DeleteAllItems(); }

int CColorListBox::AddItem(COLORREF colour, const CString& label) { return InsertItem(GetCount(), colour, label); }

int CColorListBox::InsertItem(int index, COLORREF colour, const CString& label) {
  const int at = InsertString(index, "");
  if (at == LB_ERR) return LB_ERR;
  SetItemDataPtr(at, new ColorComboItem{colour, label});
  return at;
}

void CColorListBox::RemoveItem(int index) {
  // Fetched before the deletion, because afterwards the index belongs to the next entry or to
  // none.
  ColorComboItem* item = GetItem(index);
  if (!item) return;
  const int before = GetCount();
  DeleteString(UINT(index));
  // The entry is gone once the count dropped, even when the list's display
  // could not follow.
  if (GetCount() < before) delete item;
}

CColorListBox::ColorComboItem* CColorListBox::GetItem(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return static_cast<ColorComboItem*>(GetItemDataPtr(index));
}

void CColorListBox::DeleteAllItems() {
  // The list's own entries, so items are freed even when its display is
  // already gone.
  for (CListBoxElement& entry : m_items) {
    delete reinterpret_cast<ColorComboItem*>(entry.data);
    // Cleared because this runs from OnDestroy and again from the destructor; a second pass then
    // deletes null, which does nothing.
    entry.data = 0;
  }
  ResetContent();
}

BOOL CColorListBox::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style &= ~DWORD(LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS);
  cs.style |= LBS_OWNERDRAWFIXED;
  return CListBox::PreCreateWindow(cs);
}

void CColorListBox::SetControlAction() {
  CListBox::SetControlAction();
  if (plat::DataBrowser* browser = Browser()) browser->setColumnCustom(plat::fourCC("tab0"), true);
  SetupCustomDrawing();
}

void CColorListBox::OnDestroy() {
  // Must come before the base class handles the destruction, while the entries still hold their
  // item pointers.
  DeleteAllItems();
  CListBox::OnDestroy();
}

void CColorListBox::DrawItem(DRAWITEMSTRUCT* dis) {
  if (!dis) return;
  CDC* dc = CDC::FromHandle(dis->hDC);
  // The entry's item by its index: the data handed in may be a stale value.
  const ColorComboItem* item = GetItem(int(dis->itemID));
  if (!dc || int(dis->itemID) < 0 || !item) return;
  const bool highlighted = (dis->itemState & (ODS_SELECTED | ODS_FOCUS)) != 0;
  const CRect entry(dis->rcItem);
  dc->FillSolidRect(&entry, GetSysColor(highlighted ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  CPen white(PS_SOLID, 0, RGB(255, 255, 255));
  CPen* swatchPen = dc->SelectObject(&white);
  // With the null brush the rectangle draws only its white outline and leaves the background just
  // filled.
  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
  dc->Rectangle(&entry);
  // The former pen returns before the swatch is drawn, as DrawSwatchAndLabel outlines with the
  // current pen and would otherwise use white.
  dc->SelectObject(swatchPen);
  if (oldBrush) dc->SelectObject(static_cast<CBrush*>(oldBrush));
  DrawSwatchAndLabel(dc, entry, *item, GetSysColor(highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT), 0,
                     DT_SINGLELINE | DT_VCENTER | DT_EXTERNALLEADING);
}

void CColorListBox::MeasureItem(MEASUREITEMSTRUCT* mis) {
  if (mis) MeasureEntry(this, GetItem(int(mis->itemID)), mis);
}
