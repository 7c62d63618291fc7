/*
 * Turns the stored descriptions of property items into child windows of a settings dialog.
 * AddDescription gives each description its control identifier; CreateDialogPages then goes down
 * through pages, groups and items and makes every window hidden, ShowDialogPage reveals one page,
 * and DestroyDialogPages frees them all. Items and groups own their windows through m_controls,
 * whose order is the creation order and also defines the positions of radio buttons. Destroy the
 * pages before creating them again, because creation only appends to those lists.
 */
#include "services/PropertyDialogControls.h"

#include "framework/drawing/CBrush.h"
#include "framework/drawing/CDC.h"
#include "framework/drawing/CFont.h"
#include "framework/drawing/CPen.h"
#include "framework/windows/CButton.h"
#include "framework/windows/CComboBox.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CEdit.h"
#include "framework/windows/CListBox.h"
#include "framework/windows/CSliderCtrl.h"
#include "framework/windows/CSpinButtonCtrl.h"
#include "services/CPropertiesGroup.h"
#include "services/CPropertiesManager.h"
#include "services/CPropertiesPage.h"
#include "services/CPropertyItem.h"
#include "services/SWndDescr.h"

namespace {

// Window styles of the generated controls.
const DWORD kChild = WS_CHILD | WS_VISIBLE | 0x00010000u;  // WS_TABSTOP
const DWORD kGroupStart = 0x00020000u;                      // WS_GROUP
const DWORD kGroupBox = 7;
const DWORD kAutoCheckBox = 3;
// IsRadio compares the low four style bits with this value, so it has to stay a plain button type
// without further flags.
const DWORD kAutoRadioButton = 9;
const DWORD kSpinAutoBuddy = 0x10;
const DWORD kSpinAlignRight = 0x04;
const DWORD kSliderNoTicks = 0x10;
// Room an edit field gives up for its spin control.
const int kSpinWidth = 20;

// Works on a copy, so the description keeps its relative rectangle and can be used for another
// dialog.
CRect Moved(const CRect& r, int x, int y) {
  CRect moved = r;
  moved.OffsetRect(x, y);
  return moved;
}

// Takes over the control in either case: it is listed when its window exists and deleted when not.
// One failed control is left out without stopping the others.
void Keep(std::list<CWnd*>& controls, CWnd* control, BOOL created) {
  if (!created) {
    delete control;
    return;
  }
  controls.push_back(control);
}

}  // namespace

// Paints one of three things: a swatch in a fixed colour, the colour of a dword item, or the face
// name of a font item. A fixed colour wins over an item; with neither, nothing is added.
void CPropertiesItemCtrl::OnDraw(CDC* pDC) {
  SetHandlerResult(false);  // the static text's own drawing follows
  if (pDC == nullptr) return;
  CRect r;
  GetClientRect(&r);
  if (m_colour != -1) {
    CPen pen(PS_SOLID, 1, COLORREF(m_colour));
    CBrush brush{COLORREF(m_colour)};
    CPen* oldPen = pDC->SelectObject(&pen);
    CBrush* oldBrush = pDC->SelectObject(&brush);
    pDC->Rectangle(&r);
    // The old objects go back before the pen and brush are destroyed, since a GDI object must not
    // be deleted while selected in a device context.
    pDC->SelectObject(oldBrush);
    pDC->SelectObject(oldPen);
  } else if (m_item != nullptr && m_item->GetType() == CPropertyItem::kDword) {
    // Read afresh at each paint, so repainting the control is enough to show a changed working
    // value.
    const COLORREF working = static_cast<CPropertyItem_dword*>(m_item)->m_workingValue;
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CBrush brush(working);
    CPen* oldPen = pDC->SelectObject(&pen);
    CBrush* oldBrush = pDC->SelectObject(&brush);
    pDC->Rectangle(&r);
    pDC->SelectObject(oldBrush);
    pDC->SelectObject(oldPen);
  } else if (m_item != nullptr && m_item->GetType() == CPropertyItem::kFont) {
    CFont face;
    face.CreateFont(12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Geneva");
    CFont* old = pDC->SelectObject(&face);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(0, 0, 0));
    pDC->TextOut(0, 0, CString(static_cast<CPropertyItem_font*>(m_item)->m_workingValue.lfFaceName));
    pDC->SelectObject(old);
  }
}

// --- descriptions -----------------------------------------------------------

void CPropertyItem::AddDescription(SWndDescr* d, UINT link) {
  // Bound controls answer to the item's identifier, and radio buttons add their index: item 500
  // with index 2 gets 502. Numbers right after an item's own must therefore stay free, also for
  // the companions that CreateDialogItem numbers one higher.
  const bool controlKind = d->kind == WND_BUTTON || d->kind == WND_CHECK || d->kind == WND_RADIO ||
                           d->kind == WND_EDIT || d->kind == WND_COMBO || d->kind == WND_SLIDER;
  if (link == PROPERTY_LINK_BOUND) {
    m_primaryKind = d->kind;
    d->controlId = m_id + (d->kind == WND_RADIO ? UINT(d->radioIndex) : 0u);
  } else if (link == PROPERTY_LINK_AUXILIARY && d->kind != WND_RADIO) {
    d->controlId = m_id + kAuxiliaryControlOffset;
  } else {
    // Unbound controls share one identifier and unbound static texts use 0, so neither kind can be
    // told apart by number.
    d->controlId = controlKind ? 0xFFFFu : 0u;
  }
  m_descriptions.push_back(d);
}

// Makes the windows of one item, with x and y as the origin its rectangles are relative to.
// Descriptions are handled in the order they were added, which also sets the order of the controls
// in the dialog.
void CPropertyItem::CreateDialogItem(CDialog* dialog, int x, int y, CFont* font) {
  for (SWndDescr* d : m_descriptions) {
    const CRect r = Moved(d->rect, x, y);
    const CRect companion = Moved(d->companionRect, x, y);
    const CString text = d->FirstText();
    switch (d->kind) {
      case WND_STATIC: {
        auto* c = new CPropertiesItemCtrl;
        // The control keeps a plain pointer to this item for its drawing, so the item must outlive
        // the window.
        if (d->colourMode == 1)
          c->m_colour = long(d->colour);
        else if (d->controlId == m_id + kAuxiliaryControlOffset && (m_type == kDword || m_type == kFont))
          c->m_item = this;
        Keep(m_controls, c, c->Create(text, kChild, r, dialog, d->controlId));
        break;
      }
      case WND_BUTTON: {
        auto* c = new CButton;
        Keep(m_controls, c, c->Create(text, kChild, r, dialog, d->controlId));
        break;
      }
      case WND_CHECK: {
        auto* c = new CButton;
        Keep(m_controls, c, c->Create(text, kChild | kAutoCheckBox, r, dialog, d->controlId));
        break;
      }
      case WND_RADIO: {
        auto* c = new CButton;
        // Only index 0 starts a group. Automatic radio buttons clear each other within a group, so
        // without this mark neighbouring items would switch off each other's choice, and index 0
        // has to be created first.
        const DWORD style = kChild | kAutoRadioButton | (d->radioIndex == 0 ? kGroupStart : 0u);
        Keep(m_controls, c, c->Create(text, style, r, dialog, d->controlId));
        break;
      }
      case WND_EDIT: {
        CRect field = r;
        // The spin control takes its room from the field: with edges 0 and 100 the field ends at
        // 80 and the spin control covers 85 to 100.
        if (d->companionKind == WND_SPIN) field.right -= kSpinWidth;
        field.top += 2;
        field.bottom -= 2;
        auto* edit = new CEdit;
        // Leaving here also skips the companion, which would have no field to serve.
        if (!edit->Create(WS_CHILD, field, dialog, d->controlId)) {
          delete edit;
          break;
        }
        edit->ShowWindow(SW_SHOW);
        m_controls.push_back(edit);
        if (d->companionKind == WND_BUTTON) {
          auto* c = new CButton;
          // An edit field shows no text of its own at this point; the description's text labels
          // the button beside it.
          Keep(m_controls, c, c->Create(d->FirstText(), kChild, companion, dialog, d->controlId + 1));
        } else if (d->companionKind == WND_SPIN) {
          auto* spin = new CSpinButtonCtrl;
          const CRect at(field.right + 5, field.top, field.right + kSpinWidth, field.bottom);
          if (spin->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | kSpinAutoBuddy | kSpinAlignRight, at, dialog,
                           d->controlId + 1)) {
            // Names the field explicitly, so the pairing does not depend on which window happens
            // to precede the spin control.
            spin->SetBuddy(edit);
            spin->SetRange32(d->minimum, d->maximum);
            m_controls.push_back(spin);
          } else {
            delete spin;
          }
        }
        break;
      }
      case WND_COMBO: {
        auto* c = new CComboBox;
        // With sorting on, a position in the list need not match the position in the description's
        // texts.
        const DWORD style = kChild | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_HASSTRINGS | (d->sorted ? DWORD(CBS_SORT) : 0u);
        if (!c->Create(style, r, dialog, d->controlId)) {
          delete c;
          break;
        }
        // Each entry gets a leading blank, so code that compares or reads back the list text has
        // to allow for it.
        for (const CString& entry : d->texts) c->AddString(" " + entry);
        m_controls.push_back(c);
        break;
      }
      case WND_SLIDER: {
        auto* c = new CSliderCtrl;
        if (!c->Create(kChild | kSliderNoTicks, r, dialog, d->controlId)) {
          delete c;
          break;
        }
        c->SetRange(d->minimum, d->maximum);
        m_controls.push_back(c);
        if (d->companionKind == WND_STATIC) {
          auto* label = new CStatic;
          if (label->Create("", kChild, companion, dialog, d->controlId + 1)) {
            label->SetFont(font);
            m_controls.push_back(label);
          } else {
            delete label;
          }
        }
        break;
      }
      default:
        break;  // spin controls come with their edit field; other kinds make nothing
    }
  }
  // Also undoes the earlier showing of edit fields. Everything stays hidden until ShowDialogPage,
  // because the pages share one area of the dialog.
  for (CWnd* c : m_controls) c->ShowWindow(SW_HIDE);
}

// Clearing the list makes a second call harmless and lets the same item be created again.
void CPropertyItem::DestroyDialogItem() {
  for (CWnd* c : m_controls) {
    c->DestroyWindow();
    delete c;
  }
  m_controls.clear();
}

void CPropertyItem::ShowDialogItem(int showCode) {
  for (CWnd* c : m_controls) c->ShowWindow(showCode);
}

// Companions are in the list too, so the button or spin control beside a field is also found as
// part of its item.
bool CPropertyItem::HasWindowID(UINT id) const {
  for (CWnd* c : m_controls)
    if (UINT(c->GetDlgCtrlID()) == id) return true;
  return false;
}

namespace {
// The low style bits mean something else for other window classes, hence the additional test that
// the object is a button.
bool IsRadio(const CWnd* c) { return (c->GetStyle() & 15) == kAutoRadioButton && dynamic_cast<const CButton*>(c); }
}  // namespace

// Counts radio buttons only, skipping labels between them. An unknown identifier gives 0, the same
// as the first button, so test with HasWindowID where that matters.
int CPropertyItem::GetRadioPos(UINT id) const {
  int position = 0;
  for (CWnd* c : m_controls) {
    if (!IsRadio(c)) continue;
    if (UINT(c->GetDlgCtrlID()) == id) return position;
    ++position;
  }
  return 0;
}

// With nothing checked the result is the number of radio buttons: 3 for buttons 0 to 2.
int CPropertyItem::GetCheckedRadio() const {
  int position = 0;
  for (CWnd* c : m_controls) {
    if (!IsRadio(c)) continue;
    if (static_cast<CButton*>(c)->GetCheck() != 0) return position;
    ++position;
  }
  return position;
}

// A position outside the range clears all buttons, so the "nothing checked" result of
// GetCheckedRadio can be passed back unchanged.
void CPropertyItem::CheckRadio(int position) {
  int at = 0;
  for (CWnd* c : m_controls) {
    if (!IsRadio(c)) continue;
    static_cast<CButton*>(c)->SetCheck(at == position ? 1 : 0);
    ++at;
  }
}

// --- groups, pages, manager -------------------------------------------------

void CPropertiesGroup::CreateDialogGroup(CDialog* dialog, int x, int y, CFont* font) {
  auto* box = new CButton;
  if (box->Create(GetName(), WS_CHILD | kGroupBox, Moved(m_rect, x, y), dialog, 0xFFFFu)) {
    box->SetFont(font);
    box->ShowWindow(SW_HIDE);
    m_controls.push_back(box);
  } else {
    delete box;
  }
  // Items are placed inside the frame, 9 to the right and 20 down. A group at left 10 and top 30,
  // with x 5 and y 0, puts their origin at 24 and 50.
  for (auto& [id, item] : m_items) item->CreateDialogItem(dialog, m_rect.left + x + 9, m_rect.top + y + 20, font);
}

void CPropertiesGroup::DestroyDialogGroup() {
  for (auto& [id, item] : m_items) item->DestroyDialogItem();
  for (CWnd* c : m_controls) {
    c->DestroyWindow();
    delete c;
  }
  m_controls.clear();
}

void CPropertiesGroup::ShowDialogGroup(int showCode) {
  for (CWnd* c : m_controls) c->ShowWindow(showCode);
  for (auto& [id, item] : m_items) item->ShowDialogItem(showCode);
}

void CPropertiesPage::CreateDialogPage(CDialog* dialog, int x, int y, CFont* font) {
  for (auto& [number, group] : m_groups) group->CreateDialogGroup(dialog, x, y, font);
}
void CPropertiesPage::DestroyDialogPage() {
  for (auto& [number, group] : m_groups) group->DestroyDialogGroup();
}
void CPropertiesPage::ShowDialogPage(int showCode) {
  for (auto& [number, group] : m_groups) group->ShowDialogGroup(showCode);
}

void CPropertiesManager::CreateDialogPages(CDialog* dialog, int x, int y, CFont* font) {
  // All pages get the same origin and lie on top of each other, which works only because they are
  // created hidden.
  for (auto& [number, page] : m_pages) page->CreateDialogPage(dialog, x, y, font);
}
void CPropertiesManager::DestroyDialogPages() {
  for (auto& [number, page] : m_pages) page->DestroyDialogPage();
}
// The index is compared with the page's key in m_pages. One that matches no key hides every page.
void CPropertiesManager::ShowDialogPage(int index) {
  // Hide first, so that controls shared by no page flicker less.
  for (auto& [number, page] : m_pages)
    if (int(number) != index) page->ShowDialogPage(SW_HIDE);
  for (auto& [number, page] : m_pages)
    if (int(number) == index) page->ShowDialogPage(SW_SHOW);
}
// Adds names in the order of m_pages. ShowDialogPage expects a key, so a list position can be
// passed to it only where the two agree.
void CPropertiesManager::FillPagesList(CListBox* list) {
  if (list == nullptr) return;
  for (auto& [number, page] : m_pages) list->AddString(page->GetName());
}
