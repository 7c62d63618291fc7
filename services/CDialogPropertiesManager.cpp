/*
 * Runs a modal settings dialog whose pages and controls are made from a manager's property items.
 * DialogDoModal binds the manager, refreshes the items' working values and opens the dialog;
 * DoDataExchange then carries those values to and from the controls, and OnApply hands them back
 * to the manager and the registry. Clicks, spin steps and slider moves are matched to items by
 * control id, with companions such as spin controls and slider labels at the item's id plus one. A
 * helper remembers the last unit and autosave mode, so that a change converts the length field or
 * enables the fields the mode needs.
 */
#include "services/CDialogPropertiesManager.h"

#include <cstdio>
#include <cstdlib>

#include "framework/drawing/CBrush.h"
#include "framework/drawing/CDC.h"
#include "framework/drawing/CPen.h"
#include "framework/foundation/AfxState.h"
#include "framework/windows/CButton.h"
#include "framework/windows/CColorDialog.h"
#include "framework/windows/CComboBox.h"
#include "framework/windows/CDataExchange.h"
#include "framework/windows/CEdit.h"
#include "framework/windows/CFileDialog.h"
#include "framework/windows/CFontDialog.h"
#include "framework/windows/CListBox.h"
#include "framework/windows/CSliderCtrl.h"
#include "framework/windows/CSpinButtonCtrl.h"
#include "services/CPropertiesManager.h"
#include "services/CPropertyItem.h"
#include "services/SWndDescr.h"

namespace {

const COLORREF kTitleBlue = RGB(0, 0, 128);
const double kCentimetresPerInch = 2.54;
// The application's controls that the exceptional behaviour couples.
const UINT kUnitList = 48;
const UINT kLengthField = 49;
const UINT kFirstModeButton = 112;
const UINT kModeButtons = 4;
const UINT kIntervalField = 116;
const UINT kEditCountField = 118;

// Paints the bar first and the selected page's name over it; without a list or a selection the bar
// stays blank. The old pen and brush go back into the DC before the local ones are destroyed,
// since a GDI object must not be deleted while selected.
void DrawTitle(CDC* pDC, const CRect& r, CListBox* pages, CFont* font) {
  CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
  CBrush brush(kTitleBlue);
  CPen* oldPen = pDC->SelectObject(&pen);
  CBrush* oldBrush = pDC->SelectObject(&brush);
  pDC->Rectangle(&r);
  pDC->SelectObject(oldBrush);
  pDC->SelectObject(oldPen);
  if (pages == nullptr || pages->GetCurSel() < 0) return;
  CString name;
  pages->GetText(pages->GetCurSel(), name);
  CFont* oldFont = font != nullptr ? pDC->SelectObject(font) : nullptr;
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(RGB(255, 255, 255));
  pDC->TextOut(r.left + 9, r.top + 8, name);
  if (oldFont != nullptr) pDC->SelectObject(oldFont);
}

}  // namespace

// Optional hook that OnApply calls once the values are stored, so it runs for OK as well; null
// means no call.
void (*CDialogPropertiesManager::s_pfnAfterApply)() = nullptr;

void CPropertiesManagerCtrl::OnDraw(CDC* pDC) {
  if (pDC == nullptr) return;
  CRect r;
  GetClientRect(&r);
  DrawTitle(pDC, r, m_pPages, GetFont());
}

// --- the dialog ---------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDialogPropertiesManager, CDialog)

BEGIN_MESSAGE_MAP(CDialogPropertiesManager, CDialog)
  ON_WM_HSCROLL()
END_MESSAGE_MAP()

CDialogPropertiesManager::CDialogPropertiesManager(bool revertToProfile, int pageNameId, CWnd* parent)
    : CDialog(UINT(IDD), parent), m_bRevertToProfile(revertToProfile), m_nInitialPage(pageNameId),
      m_behavior(this) {
  // A negative height asks for the character height, 18 units, rather than the cell height.
  m_titleFont.CreateFont(-18, 0, 0, 0, 400, 0, 0, 0, 1, 0, 0, 0, 0, "Geneva");
}

// Pages are destroyed only if OnInitDialog got as far as making them. The manager is used here, so
// it must outlive the dialog.
CDialogPropertiesManager::~CDialogPropertiesManager() {
  if (m_pManager != nullptr && m_bPagesMade) m_pManager->DestroyDialogPages();
}

// Must run before DoModal, because OnInitDialog takes the caption and the pages from what is set
// here. The manager is dereferenced at once and may not be null.
void CDialogPropertiesManager::Bind(CPropertiesManager* manager, CWnd* commandTarget) {
  m_pManager = manager;
  m_pCommandTarget = commandTarget;
  m_strCaption = manager->GetDialogCaption();
}

// The order matters: the page controls must exist before UpdateData fills them, because
// DoDataExchange passes over items without a control, and the couplings read the filled controls,
// so they come last.
BOOL CDialogPropertiesManager::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(m_strCaption);
  auto* pages = static_cast<CListBox*>(GetDlgItem(IDC_PAGES));
  CWnd* title = GetDlgItem(IDC_TITLE);
  if (m_pManager != nullptr && pages != nullptr && title != nullptr) {
    CRect list, bar;
    pages->GetWindowRect(&list);
    title->GetWindowRect(&bar);
    m_pManager->CreateDialogPages(this, list.Width() + 28, bar.Height() + 25, &m_titleFont);
    m_bPagesMade = true;
    m_pManager->FillPagesList(pages);
    pages->SetCurSel(0);
    // The wanted page is given as the string resource id of its name and found by comparing texts.
    // If none matches, the first page, selected above, stays.
    if (m_nInitialPage > 0) {
      CString wanted;
      wanted.LoadString(UINT(m_nInitialPage));
      for (int i = 0; i < pages->GetCount(); ++i) {
        CString name;
        pages->GetText(i, name);
        if (name == wanted) {
          pages->SetCurSel(i);
          break;
        }
      }
    }
  }
  UpdatePage();
  UpdateData(FALSE);
  // The font and the list are set after UpdateData, whose DDX_Control attaches m_title to its
  // window.
  m_title.SetFont(&m_titleFont);
  m_title.m_pPages = pages;
  // The initial run only enables or disables the autosave fields. Prepare then records the unit
  // and mode against which the first change by the user is compared.
  m_behavior.Execute(true);
  m_behavior.Prepare();
  return TRUE;
}

void CDialogPropertiesManager::UpdatePage() {
  auto* pages = static_cast<CListBox*>(GetDlgItem(IDC_PAGES));
  if (m_pManager != nullptr && pages != nullptr) m_pManager->ShowDialogPage(pages->GetCurSel());
  RedrawAll();
}

void CDialogPropertiesManager::RedrawAll() {
  Invalidate(TRUE);
  UpdateTitleStatic();
}

void CDialogPropertiesManager::UpdateTitleStatic() {
  // Does nothing until m_title has been attached to a window.
  if (m_title.GetSafeHwnd() != nullptr) m_title.Invalidate(TRUE);
}

void CDialogPropertiesManager::DoDataExchange(CDataExchange* pDX) {
  DDX_Control(pDX, IDC_TITLE, m_title);
  if (m_pManager == nullptr) return;
  // An item with no control under its own id, such as 539, which is built without dialog controls,
  // is passed over and keeps its value.
  for (auto& [id, item] : m_pManager->GetItems())
    if (GetDlgItem(int(id)) != nullptr) Exchange(pDX->m_bSaveAndValidate != FALSE, item);
}

// Moves one value between a control and the item's working value, into the item when save is true.
// The casts rely on GetType naming the item's real class. Kinds without a case, such as the
// buttons for colours and fonts, are skipped; OnCommandRange changes their values directly.
void CDialogPropertiesManager::Exchange(bool save, CPropertyItem* item) {
  const int id = int(item->GetID());
  CWnd* control = GetDlgItem(id);
  const UINT type = item->GetType();
  switch (item->GetPrimaryKind()) {
    case WND_CHECK: {
      auto* box = dynamic_cast<CButton*>(control);
      if (box == nullptr) return;
      if (type == CPropertyItem::kBool) {
        int& v = static_cast<CPropertyItem_bool*>(item)->m_workingValue;
        if (save) v = box->GetCheck() != 0 ? 1 : 0;
        else box->SetCheck(v != 0 ? 1 : 0);
      } else if (type == CPropertyItem::kInt) {
        int& v = static_cast<CPropertyItem_int*>(item)->m_workingValue;
        // An integer item keeps the raw check state, so the third state of a three-state box (2)
        // survives, whereas a boolean item is reduced to 0 or 1.
        if (save) v = box->GetCheck();
        else box->SetCheck(v);
      }
      break;
    }
    case WND_RADIO:
      // The value is the position of the checked button within the item's group, not a control id.
      if (type != CPropertyItem::kInt) return;
      if (save)
        static_cast<CPropertyItem_int*>(item)->m_workingValue = item->GetCheckedRadio();
      else
        item->CheckRadio(static_cast<CPropertyItem_int*>(item)->m_workingValue);
      break;
    case WND_EDIT: {
      CString text;
      if (type == CPropertyItem::kDouble) {
        double& v = static_cast<CPropertyItem_double*>(item)->m_workingValue;
        if (save) {
          control->GetWindowTextA(text);
          // Text that does not start with a number reads as 0.
          v = std::atof(text);
        } else {
          text.Format("%g", v);
          control->SetWindowText(text);
        }
      } else if (type == CPropertyItem::kInt) {
        int& v = static_cast<CPropertyItem_int*>(item)->m_workingValue;
        if (save) {
          control->GetWindowTextA(text);
          v = std::atoi(text);
        } else {
          text.Format("%d", v);
          control->SetWindowText(text);
          // The spin control has the field's id plus one, 117 for field 116. Its position must
          // follow the value shown, because OnNotify computes the next step from that position and
          // not from the text.
          if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(id + 1)); spin != nullptr && spin->GetPos() != v)
            spin->SetPos(v);
        }
      } else if (type == CPropertyItem::kString || type == CPropertyItem::kFilepath) {
        CString& v = static_cast<CPropertyItem_string*>(item)->m_workingValue;
        if (save) control->GetWindowTextA(v);
        else control->SetWindowText(v);
      }
      break;
    }
    case WND_COMBO: {
      auto* combo = dynamic_cast<CComboBox*>(control);
      if (combo == nullptr) return;
      // Integer items store the index of the chosen entry, string items its text.
      if (type == CPropertyItem::kInt) {
        int& v = static_cast<CPropertyItem_int*>(item)->m_workingValue;
        if (save) v = combo->GetCurSel();
        else combo->SetCurSel(v);
      } else if (type == CPropertyItem::kString) {
        CString& v = static_cast<CPropertyItem_string*>(item)->m_workingValue;
        if (save) {
          if (combo->GetCurSel() >= 0) {
            CString entry;
            combo->GetLBText(combo->GetCurSel(), entry);
            // The first character of an entry is not part of the value, so it is cut off here and
            // again in the comparison below. With nothing selected the old value stays.
            v = entry.Mid(1);
          }
        } else {
          for (int i = 0; i < combo->GetCount(); ++i) {
            CString entry;
            combo->GetLBText(i, entry);
            if (entry.Mid(1) == v) {
              combo->SetCurSel(i);
              break;
            }
          }
        }
      }
      break;
    }
    case WND_SLIDER: {
      auto* slider = dynamic_cast<CSliderCtrl*>(control);
      if (slider == nullptr || type != CPropertyItem::kInt) return;
      int& v = static_cast<CPropertyItem_int*>(item)->m_workingValue;
      if (save) {
        v = slider->GetPos();
      } else {
        slider->SetPos(v);
        // Setting the position from code does not pass through OnHScroll, so the label is
        // refreshed here.
        UpdateSliderBuddy(slider);
      }
      break;
    }
    default:
      break;
  }
}

BOOL CDialogPropertiesManager::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == IDC_PAGES && code == LBN_SELCHANGE) {
    OnLbnSelchangeListPages();
    return TRUE;
  }
  if (id == kUnitList && code == CBN_SELCHANGE) {
    OnExceptionalBehavior();
    return TRUE;
  }
  if (code == 0) {
    // The mode buttons are caught before the general handling, which would check the button but
    // leave the coupled fields as they were.
    if (id >= kFirstModeButton && id < kFirstModeButton + kModeButtons) {
      OnExceptionalBehaviorId(id);
      return TRUE;
    }
    if (OnCommandRange(id)) return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CDialogPropertiesManager::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // Every notification begins with an NMHDR, so only hdr may be read until the code proves that
  // this is an NMUPDOWN.
  auto* nm = reinterpret_cast<NMUPDOWN*>(lParam);
  if (nm != nullptr && int(nm->hdr.code) == int(UDN_DELTAPOS)) {
    const UINT id = UINT(nm->hdr.idFrom);
    if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(int(id)))) {
      int lower = 0, upper = 0;
      spin->GetRange(lower, upper);
      // iPos is the position before the step and iDelta the proposed change. With a range of 1 to
      // 100, a step of +1 from 100 gives 101 and is cut back to 100.
      int pos = nm->iPos + nm->iDelta;
      if (pos < lower) pos = lower;
      if (pos > upper) pos = upper;
      CString text;
      text.Format("%d", pos);
      SetDlgItemText(int(id) - 1, text);
      OnCommandRange(id - 1);
    }
    // Zero lets the spin control carry out the change itself.
    if (pResult != nullptr) *pResult = 0;
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, pResult);
}

// Returns true when the click has been dealt with; false lets OnCommand pass it to the base class.
// The four dialog buttons work even without a manager.
bool CDialogPropertiesManager::OnCommandRange(UINT id) {
  switch (id) {
    case IDOK: OnOK(); return true;
    case IDCANCEL: OnCancel(); return true;
    case IDC_APPLY: OnApply(); return true;
    case IDC_DEFAULT: OnDefault(); return true;
    default: break;
  }
  if (m_pManager == nullptr) return false;
  const auto& items = m_pManager->GetItems();
  // The buttons of one item exclude each other.
  if (auto* radio = dynamic_cast<CButton*>(GetDlgItem(int(id))); radio != nullptr && (radio->GetStyle() & 15) == 9)
    for (auto& [itemId, item] : items)
      if (item->HasWindowID(id)) item->CheckRadio(item->GetRadioPos(id));
  CPropertyItem* item = nullptr;
  bool direct = false;
  if (auto it = items.find(id); it != items.end()) {
    item = it->second;
    // A companion button has no item of its own and is looked up through the id just below it.
    direct = true;
  } else if (auto below = items.find(id - 1); below != items.end()) {
    item = below->second;
  }
  // A radio button two or more ids past its item can end here, its check already set by the loop
  // above; that loop must therefore stay ahead of this return.
  if (item == nullptr) return false;
  if (direct) {
    const UINT kind = item->GetPrimaryKind();
    if (kind == WND_COMBO || kind == 5) return false;  // the control's own handling goes on
    if (kind == WND_BUTTON && item->GetType() == CPropertyItem::kFont) {
      auto* font = static_cast<CPropertyItem_font*>(item);
      CFontDialog dlg(&font->m_workingValue, 1, nullptr, this);
      if (dlg.DoModal() == IDOK) dlg.GetCurrentFont(&font->m_workingValue);
    } else if (kind == WND_BUTTON && item->GetType() == CPropertyItem::kDword) {
      auto* colour = static_cast<CPropertyItem_dword*>(item);
      CColorDialog dlg(colour->m_workingValue, 0, this);
      if (dlg.DoModal() == IDOK) colour->m_workingValue = dlg.GetColor();
    } else if (kind == WND_BUTTON && item->GetType() == CPropertyItem::kCommand) {
      // The controls are read first, so that the command's handler finds current working values.
      // SendMessage returns only when the handler is done.
      UpdateData(TRUE);
      CWnd* target = m_pCommandTarget != nullptr ? m_pCommandTarget : AfxGetMainWnd();
      if (target != nullptr)
        target->SendMessage(WM_COMMAND, WPARAM(static_cast<CPropertyItem_command*>(item)->m_commandId), 0);
    }
  } else if (item->GetPrimaryKind() == WND_EDIT && item->GetType() == CPropertyItem::kFilepath) {
    CFileDialog dlg(TRUE, "dll", nullptr, 4100, "VST Plugins (*.dll)|*.dll|All Files (*.*)|*.*||", this);
    if (dlg.DoModal() == IDOK) {
      // The path goes into the working value, and UpdateData then shows it in the edit field.
      static_cast<CPropertyItem_filepath*>(item)->m_workingValue = dlg.GetPathName();
      UpdateData(FALSE);
    }
  }
  RedrawAll();
  return true;
}

void CDialogPropertiesManager::OnHScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) {
  // Sliders report their moves through WM_HSCROLL and arrive as pScrollBar, which is null for the
  // window's own scroll bar; UpdateSliderBuddy accepts null.
  if (UpdateSliderBuddy(reinterpret_cast<CSliderCtrl*>(pScrollBar))) return;
  CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
}

// Writes the slider's position into the label at the next id. False means no such label was found,
// and OnHScroll then falls back to the base class.
bool CDialogPropertiesManager::UpdateSliderBuddy(CSliderCtrl* slider) {
  if (slider == nullptr || m_pManager == nullptr) return false;
  const UINT id = UINT(slider->GetDlgCtrlID());
  auto it = m_pManager->GetItems().find(id);
  if (it == m_pManager->GetItems().end()) return false;
  for (const SWndDescr* d : it->second->GetDescriptions()) {
    if (d->controlId != id || d->companionKind != WND_STATIC || d->texts.empty()) continue;
    auto* buddy = dynamic_cast<CStatic*>(GetDlgItem(int(id) + 1));
    if (buddy == nullptr) return false;
    CString text;
    // The description's first text serves as the format and must take exactly one int.
    text.Format(d->FirstText(), slider->GetPos());
    buddy->SetWindowText(text);
    return true;
  }
  return false;
}

void CDialogPropertiesManager::OnLbnSelchangeListPages() { UpdatePage(); }

// The controls are read into the working values before the manager takes them over and writes them
// to the registry; the hook and the repaint follow, so that they meet the new settings.
void CDialogPropertiesManager::OnApply() {
  UpdateData(TRUE);
  if (m_pManager != nullptr) {
    m_pManager->UpdateValues(true);
    m_pManager->PutItemsToRegistry();
  }
  if (s_pfnAfterApply != nullptr) s_pfnAfterApply();
  if (CWnd* main = AfxGetMainWnd()) main->Invalidate(TRUE);
}

void CDialogPropertiesManager::OnDefault() {
  if (m_pManager == nullptr) return;
  m_pManager->RestoreDefault();
  // The profile is read after the defaults, so its values win; the controls are refilled only once
  // both steps are done.
  if (m_bRevertToProfile) m_pManager->RestoreFromRegistry(true);
  UpdateData(FALSE);
  RedrawAll();
}

void CDialogPropertiesManager::OnOK() {
  OnApply();
  CDialog::OnOK();
}

void CDialogPropertiesManager::OnExceptionalBehavior() {
  // Execute compares with the last recorded state, so Prepare must follow it. Otherwise, after a
  // switch from inches to centimetres, switching back would look like no change and the length
  // would stay in centimetres.
  m_behavior.Execute(false);
  m_behavior.Prepare();
}

void CDialogPropertiesManager::OnExceptionalBehaviorId(UINT id) {
  // The checks must be up to date before Execute, which reads the mode from the buttons.
  OnCommandRange(id);
  m_behavior.Execute(false);
  m_behavior.Prepare();
}

// --- the couplings ------------------------------------------------------------

int CDPMExceptionalBehavior::CheckedMode() const {
  for (UINT i = 0; i < kModeButtons; ++i)
    if (auto* b = dynamic_cast<CButton*>(m_pDialog->GetDlgItem(int(kFirstModeButton + i))); b && b->GetCheck())
      return int(i);
  // No button is checked, or the dialog has none of them.
  return -1;
}

void CDPMExceptionalBehavior::Prepare() {
  if (auto* units = dynamic_cast<CComboBox*>(m_pDialog->GetDlgItem(int(kUnitList)))) m_nUnit = units->GetCurSel();
  m_nMode = CheckedMode();
}

void CDPMExceptionalBehavior::Execute(bool initial) {
  auto* units = dynamic_cast<CComboBox*>(m_pDialog->GetDlgItem(int(kUnitList)));
  if (!initial && units != nullptr && units->GetCurSel() != m_nUnit) {
    if (CWnd* field = m_pDialog->GetDlgItem(int(kLengthField))) {
      CString text;
      field->GetWindowTextA(text);
      // A length of 4.3 inches becomes 10.922 and shows as 10.92; switching back gives 4.299 and
      // shows as 4.30. Only the field's text changes here; the working value follows at the next
      // UpdateData(TRUE).
      double length = std::atof(text);
      if (m_nUnit == 0 && units->GetCurSel() == 1) length *= kCentimetresPerInch;
      if (m_nUnit == 1 && units->GetCurSel() == 0) length /= kCentimetresPerInch;
      text.Format("%.2lf", length);
      field->SetWindowText(text);
    }
  }
  const int mode = CheckedMode();
  if (mode < 0) return;
  if (!initial && mode == m_nMode) return;
  // Mode 2 enables both fields and mode 3 neither.
  const BOOL interval = mode == 0 || mode == 2;
  const BOOL edits = mode == 1 || mode == 2;
  // Each field is switched together with its spin control at the next id.
  for (UINT id : {kIntervalField, kIntervalField + 1})
    if (CWnd* c = m_pDialog->GetDlgItem(int(id))) c->EnableWindow(interval);
  for (UINT id : {kEditCountField, kEditCountField + 1})
    if (CWnd* c = m_pDialog->GetDlgItem(int(id))) c->EnableWindow(edits);
}

// --- the manager's entry ---------------------------------------------------------

INT_PTR CPropertiesManager::DialogDoModal(CWnd* commandTarget, bool revertToProfile, int pageNameId) {
  CDialogPropertiesManager dlg(revertToProfile, pageNameId, nullptr);
  dlg.Bind(this, commandTarget);
  // Must come before DoModal, because the controls are filled from the working values, which may
  // still hold changes from a cancelled run.
  UpdateValues(false);
  return dlg.DoModal();
}
