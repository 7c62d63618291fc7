/*
 * Edits one page template, m_template, through edits, spins, combos and margin lines dragged in a
 * preview. Sizes and margins are kept in fine integer units; UnitSize gives how many make one
 * displayed inch or centimetre. Typing, spinning and dragging each write the field in m_template
 * at once and then refresh the preview, while form, orientation and name changes refresh
 * everything through ShowPageDetails. m_nGuard marks the dialog's own writes to its controls, so
 * the change handlers do not take them for input. For dragging, mouse moves set m_nDragMode, a
 * press starts the capture, and further moves go to DragTo.
 */
#include "ui/CPageTemplateSettings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "framework/drawing/CBrush.h"
#include "framework/drawing/CDC.h"
#include "framework/drawing/CPen.h"
#include "framework/foundation/Win32Memory.h"
#include "framework/windows/CDataExchange.h"
#include "framework/windows/CEdit.h"
#include "framework/windows/Win32Windows.h"
#include "services/CGProperties.h"

namespace {

// Preference 48: the display unit (0 inches, otherwise centimetres).
const UINT IDP_UNIT = 48;
// The two scales agree at 2.54 cm to the inch. A width of 77724 is 8.5 inches, and 75600 is 21 cm.
const int kUnitsPerInch = 9144, kUnitsPerCm = 3600;
// The unit labels beside the edits, and the unit names.
const int kUnitLabels[] = {1088, 1089, 1090, 1092, 1093, 1094};
const UINT IDS_INCHES = 52000, IDS_CENTIMETRES = 52001;
// Standard paper sizes, upright.
const int kLetterW = 77724, kLetterH = 100584, kA4W = 75600, kA4H = 106920, kLegalH = 128016;
// Standard cursors.
const UINT kCursorNS = 32645, kCursorWE = 32644, kCursorNWSE = 32642, kCursorNESW = 32643, kCursorArrow = 32512;

// Adding 0.5 rounds to the nearest tenth for values from 0 up: 75600 at 3600 per cm gives 210.
int Tenths(int value, int unit) { return int(double(value) / unit * 10 + 0.5); }

}  // namespace

// ---- Preview -----------------------------------------------------------------------------------

BOOL CPagePreviewWnd::SetMeasure(CSize size, CRect margins, bool shadow) {
  m_size = size;
  // The rectangle holds four margin widths, not corners: right and bottom are measured inwards
  // from the page's edges.
  m_margins = margins;
  m_bShadow = shadow;
  // The measure may be set before the window exists; it is then used at the first drawing.
  if (GetSafeHwnd() != nullptr) Invalidate(TRUE);
  return 1;
}

// Returns pixels per page unit and the page centred in the client area. The smaller of the two
// ratios keeps the page's proportions, and 0.95 leaves a border. A page of 75600 by 106920 in a
// client of 200 by 200 becomes about 134 by 190 pixels. A page without size gives scale 0 and an
// empty rectangle, so callers must test before dividing.
double CPagePreviewWnd::CalcRatio(CRect& pageRect, const CRect& client) const {
  if (m_size.cx <= 0 || m_size.cy <= 0) {
    pageRect = CRect(client.left, client.top, client.left, client.top);
    return 0;
  }
  const double scale =
      0.95 * std::min(double(client.Width()) / m_size.cx, double(client.Height()) / m_size.cy);
  pageRect = CRect(0, 0, int(m_size.cx * scale), int(m_size.cy * scale));
  pageRect.OffsetRect(client.left + (client.Width() - pageRect.Width()) / 2,
                      client.top + (client.Height() - pageRect.Height()) / 2);
  return scale;
}

CRect CPagePreviewWnd::ClientRect() const {
  CRect r(0, 0, 0, 0);
  if (GetSafeHwnd() != nullptr) GetClientRect(&r);
  return r;
}

// Inverse of the drawing scale: a pixel in the preview becomes a position in page units from the
// page's top left corner. Points beside the page give negative values or values past its size.
CPoint CPagePreviewWnd::WndToImg(CPoint point) const {
  CRect page;
  const double scale = CalcRatio(page, ClientRect());
  if (scale <= 0) return CPoint(0, 0);
  return CPoint(int((point.x - page.left) / scale), int((point.y - page.top) / scale));
}

void CPagePreviewWnd::DrawPreview(CDC* pDC, const CRect& client) {
  CRect page;
  const double scale = CalcRatio(page, client);
  CRect shadow = page;
  shadow.OffsetRect(4, 4);
  int left = page.left + int(m_margins.left * scale);
  int top = page.top + int(m_margins.top * scale);
  int right = page.right - int(m_margins.right * scale);
  int bottom = page.bottom - int(m_margins.bottom * scale);
  // Margins larger than the page would put the lines outside it, so each line is held at the
  // page's edge.
  left = std::clamp(left, int(page.left), int(page.right));
  right = std::clamp(right, int(page.left), int(page.right));
  top = std::clamp(top, int(page.top), int(page.bottom));
  bottom = std::clamp(bottom, int(page.top), int(page.bottom));
  const COLORREF shade = ::GetSysColor(COLOR_BTNSHADOW);
  // The shadow goes first, so the page covers all but the strip 4 pixels to the right and below.
  if (m_bShadow) pDC->FillSolidRect(&shadow, shade);
  CBrush white(RGB(255, 255, 255));
  CBrush* oldBrush = pDC->SelectObject(&white);
  pDC->Rectangle(&page);
  pDC->SelectObject(oldBrush);
  CPen pen;
  // Width 0 gives a line one pixel wide.
  pen.CreatePen(PS_SOLID, 0, shade);
  CPen* oldPen = pDC->SelectObject(&pen);
  pDC->MoveTo(left, page.top);
  pDC->LineTo(left, page.bottom);
  pDC->MoveTo(right, page.top);
  pDC->LineTo(right, page.bottom);
  pDC->MoveTo(page.left, top);
  pDC->LineTo(page.right, top);
  pDC->MoveTo(page.left, bottom);
  pDC->LineTo(page.right, bottom);
  // The local pen must not stay selected when it is destroyed.
  pDC->SelectObject(oldPen);
}

void CPagePreviewWnd::OnDraw(CDC* pDC) {
  const CRect client = ClientRect();
  pDC->FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
  DrawPreview(pDC, client);
}

// ---- Dialog ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPageTemplateSettings, CDialog)
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_SETCURSOR()
  ON_CONTROL(CBN_SELCHANGE, CPageTemplateSettings::IDC_MAIN_TEMPLATE, OnMainTemplateComboSelChange)
  ON_COMMAND(CPageTemplateSettings::IDC_PREV_TEMPLATE, OnPrevTemplate)
  ON_COMMAND(CPageTemplateSettings::IDC_NEXT_TEMPLATE, OnNextTemplate)
  ON_COMMAND(CPageTemplateSettings::IDC_NEXT_PAGE_TEMPLATE, OnNextPageTemplate)
  ON_COMMAND(CPageTemplateSettings::IDC_SET_NAME, OnSetNewName)
  ON_CONTROL(CBN_SELCHANGE, CPageTemplateSettings::IDC_FORM, OnSelChangeType)
  ON_CONTROL(CBN_SELCHANGE, CPageTemplateSettings::IDC_ORIENTATION, OnSelChangeOrientation)
  ON_CONTROL(CBN_SELCHANGE, CPageTemplateSettings::IDC_NEXT_PAGE, OnSelchangeNextPage)
END_MESSAGE_MAP()

CPageTemplateSettings::CPageTemplateSettings(CWnd* parent) : CDialog(UINT(IDD), parent) {}

int CPageTemplateSettings::UnitSize() {
  return g_Properties->GetPropertyValue_int(IDP_UNIT) == 0 ? kUnitsPerInch : kUnitsPerCm;
}

// Sets the upright size of a standard form and lets VerifyOrientation turn it: landscape A4
// becomes 106920 wide and 75600 high. Other forms return early and keep their size.
void CPageTemplateSettings::SetAutoHeightWidth() {
  switch (m_template.m_form) {
    case PAGE_FORM_LETTER: m_template.m_nWidth = kLetterW, m_template.m_nHeight = kLetterH; break;
    case PAGE_FORM_A4: m_template.m_nWidth = kA4W, m_template.m_nHeight = kA4H; break;
    case PAGE_FORM_LEGAL: m_template.m_nWidth = kLetterW, m_template.m_nHeight = kLegalH; break;
    default: return;
  }
  VerifyOrientation();
}

// Sorts the two sides instead of swapping them, so calling it again changes nothing.
void CPageTemplateSettings::VerifyOrientation() {
  const int small = std::min(m_template.m_nWidth, m_template.m_nHeight);
  const int large = std::max(m_template.m_nWidth, m_template.m_nHeight);
  const bool landscape = m_template.m_orientation == PAGE_LANDSCAPE;
  m_template.m_nWidth = landscape ? large : small;
  m_template.m_nHeight = landscape ? small : large;
}

void CPageTemplateSettings::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PREVIEW, m_preview);
  DDX_Control(pDX, IDC_FORM, m_form);
  DDX_Control(pDX, IDC_ORIENTATION, m_orientation);
  // The six spins follow the order of the edits, so spin i belongs to edit IDC_WIDTH + i;
  // SetSpinFor and OnRangeDeltaPos depend on it.
  for (int i = 0; i < 6; ++i) DDX_Control(pDX, IDC_SPIN_WIDTH + i, m_spins[i]);
  // Of the template's values only the name takes this route; the measures go through FieldOf and
  // WriteValue, so UpdateData does not touch them.
  DDX_Text(pDX, IDC_NAME, m_name);
}

BOOL CPageTemplateSettings::OnInitDialog() {
  CDialog::OnInitDialog();
  const int unit = g_Properties->GetPropertyValue_int(IDP_UNIT);
  CString label;
  if (unit == 0)
    label.LoadString(IDS_INCHES);
  else if (unit == 1)
    label.LoadString(IDS_CENTIMETRES);
  for (int id : kUnitLabels) SetDlgItemText(id, label);
  ShowPageDetails();
  return TRUE;
}

// Returns a pointer into m_template, so callers change the template directly; any other control
// gives null.
int* CPageTemplateSettings::FieldOf(UINT id) {
  switch (id) {
    case IDC_WIDTH: return &m_template.m_nWidth;
    case IDC_HEIGHT: return &m_template.m_nHeight;
    case IDC_LEFT: return &m_template.m_nLeftMargin;
    case IDC_RIGHT: return &m_template.m_nRightMargin;
    case IDC_TOP: return &m_template.m_nTopMargin;
    case IDC_BOTTOM: return &m_template.m_nBottomMargin;
    default: return nullptr;
  }
}

void CPageTemplateSettings::SetSpinFor(UINT id, int value) {
  CSpinButtonCtrl& spin = m_spins[id - IDC_WIDTH];
  if (spin.GetSafeHwnd() != nullptr) spin.SetPos(Tenths(value, UnitSize()));
}

// Shows a value with one decimal and moves its spin to match. Setting the text raises a change
// notice, and the guard makes OnRangeChangeEdit ignore it. Otherwise the rounded text would
// replace the exact value: 5000 in inches shows as 0.5, which reads back as 4572.
void CPageTemplateSettings::WriteValue(UINT id, int value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", double(value) / UnitSize());
  m_nGuard |= kGuardEdit;
  SetDlgItemText(int(id), text);
  m_nGuard &= ~kGuardEdit;
  SetSpinFor(id, value);
}

void CPageTemplateSettings::SetPreview(bool shadow) {
  m_preview.SetMeasure(CSize(m_template.m_nWidth, m_template.m_nHeight),
                       CRect(m_template.m_nLeftMargin, m_template.m_nTopMargin, m_template.m_nRightMargin,
                             m_template.m_nBottomMargin),
                       shadow);
}

void CPageTemplateSettings::FillControls() {
  if (GetSafeHwnd() == nullptr) return;
  // Spin positions count tenths of the unit: sizes 4 to 16 units, margins
  // up to 16.
  const int u = UnitSize() == kUnitsPerInch ? 10 : 25;
  for (int i = 0; i < 6; ++i) {
    if (m_spins[i].GetSafeHwnd() == nullptr) continue;
    if (i < 2)
      m_spins[i].SetRange32(4 * u * 10, 16 * u * 10);
    else
      m_spins[i].SetRange32(0, 16 * u * 10);
  }
  for (UINT id = IDC_WIDTH; id <= IDC_BOTTOM; ++id) WriteValue(id, *FieldOf(id));
  // While this guard is set the form and orientation handlers return at once, so filling the
  // combos cannot start another refresh.
  m_nGuard |= kGuardCombo;
  if (m_form.GetSafeHwnd() != nullptr) m_form.SetCurSel(int(m_template.m_form));
  if (m_orientation.GetSafeHwnd() != nullptr) m_orientation.SetCurSel(m_template.m_orientation);
  m_nGuard &= ~kGuardCombo;
  m_name = m_template.m_name;
  // Only the displayed copy is trimmed; the template's own name stays as it is.
  m_name.TrimLeft();
  m_name.TrimRight();
  SetDlgItemText(IDC_NAME, m_name);
  // Width and height can be edited for the custom form only, since a standard form dictates them.
  const BOOL custom = m_template.m_form == PAGE_FORM_CUSTOM;
  for (int id : {int(IDC_WIDTH), int(IDC_HEIGHT), int(IDC_SPIN_WIDTH), int(IDC_SPIN_WIDTH) + 1})
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(custom);
}

void CPageTemplateSettings::ShowPageDetails() {
  SetPreview(true);
  FillControls();
}

BOOL CPageTemplateSettings::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  // The notice code is negative but kept in an unsigned field, so both sides are compared as int.
  if (header != nullptr && int(header->code) == int(UDN_DELTAPOS) && header->idFrom >= IDC_SPIN_WIDTH &&
      header->idFrom <= IDC_SPIN_BOTTOM) {
    const LRESULT answer = OnRangeDeltaPos(UINT(header->idFrom));
    if (pResult != nullptr) *pResult = answer;
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, pResult);
}

BOOL CPageTemplateSettings::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // One handler serves the six edits, whose control numbers are consecutive.
  if (HIWORD(wParam) == EN_CHANGE && id >= IDC_WIDTH && id <= IDC_BOTTOM) {
    OnRangeChangeEdit(id);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

// Applies typed text at once: "21.5" in centimetres becomes 77400, and text that is no number
// counts as 0. The edit itself is not rewritten, which would disturb the typing; just the spin and
// the preview follow.
void CPageTemplateSettings::OnRangeChangeEdit(UINT id) {
  if ((m_nGuard & kGuardEdit) != 0) return;
  int* field = FieldOf(id);
  if (field == nullptr) return;
  CString text;
  GetDlgItemText(int(id), text);
  *field = int(std::strtod(text, nullptr) * UnitSize());
  SetSpinFor(id, *field);
  SetPreview(true);
}

LRESULT CPageTemplateSettings::OnRangeDeltaPos(UINT spinId) {
  CSpinButtonCtrl& spin = m_spins[spinId - IDC_SPIN_WIDTH];
  // An edit's control number is its spin's number less 16.
  const UINT editId = spinId - 16;
  int lower = 0, upper = 0;
  spin.GetRange(lower, upper);
  const int pos = spin.GetPos();
  // A spin range may run downwards, so the limits are ordered before the test.
  if (pos >= std::min(lower, upper) && pos <= std::max(lower, upper)) {
    char text[64];
    // Positions count tenths: 215 becomes "21.5". The field is then set from that text, because
    // the guard keeps the edit's change handler from doing it.
    std::snprintf(text, sizeof text, "%.1f", pos / 10.0);
    m_nGuard |= kGuardEdit;
    SetDlgItemText(int(editId), text);
    m_nGuard &= ~kGuardEdit;
    *FieldOf(editId) = int(std::strtod(text, nullptr) * UnitSize());
    SetPreview(true);
  }
  return 1;
}

void CPageTemplateSettings::OnSelChangeType() {
  if ((m_nGuard & kGuardCombo) != 0 || m_form.GetCurSel() < 0) return;
  m_template.m_form = EnumPageForm(m_form.GetCurSel());
  SetAutoHeightWidth();
  // Needed for the custom form, where SetAutoHeightWidth returns before it checks the orientation.
  VerifyOrientation();
  ShowPageDetails();
}

void CPageTemplateSettings::OnSelChangeOrientation() {
  if ((m_nGuard & kGuardCombo) != 0 || m_orientation.GetCurSel() < 0) return;
  m_template.m_orientation = m_orientation.GetCurSel();
  // Exchanges width and height if they do not suit the new orientation; the margins stay with
  // their sides.
  VerifyOrientation();
  ShowPageDetails();
}

void CPageTemplateSettings::OnMainTemplateComboSelChange() {
  UpdateData(TRUE);
  ShowPageDetails();
}

void CPageTemplateSettings::OnPrevTemplate() {
  m_template.m_name = m_name;
  ShowPageDetails();
}

void CPageTemplateSettings::OnNextTemplate() {
  m_template.m_name = m_name;
  ShowPageDetails();
}

void CPageTemplateSettings::OnNextPageTemplate() {
  m_template.m_name = m_name;
  ShowPageDetails();
}

void CPageTemplateSettings::OnSetNewName() {
  // Fetches the typed name into m_name first, as it is copied to the template next.
  UpdateData(TRUE);
  m_template.m_name = m_name;
  UpdateData(FALSE);
  ShowPageDetails();
}

void CPageTemplateSettings::OnOK() {
  // Takes the name as typed, even if it was not set with its button. The measures are already in
  // m_template.
  GetDlgItemText(IDC_NAME, m_name);
  m_template.m_name = m_name;
  CDialog::OnOK();
}

// ---- Dragging the margin lines -----------------------------------------------------------------

void CPageTemplateSettings::SetDragMode(int x, int y) {
  const CPageInfo& p = m_template;
  // The grab distance is an eighth of the page width, in both directions: 9450 units for a width
  // of 75600.
  const int t = p.m_nWidth >> 3;
  const int left = p.m_nLeftMargin, top = p.m_nTopMargin;
  // Margins count from the far edges, so the lines lie at size less margin: width 75600 with a
  // right margin of 7200 gives 68400.
  const int right = p.m_nWidth - p.m_nRightMargin, bottom = p.m_nHeight - p.m_nBottomMargin;
  const CPoint point(x, y);
  int mode = 0;
  // Left is tested before right and top before bottom, so where two strips overlap the first one
  // wins. One horizontal and one vertical side may combine, which lets a corner drag two margins.
  if (CRect(left - t, top - t, left + t, bottom + t).PtInRect(point))
    mode = kDragLeft;
  else if (CRect(right - t, top - t, right + t, bottom + t).PtInRect(point))
    mode = kDragRight;
  if (CRect(left - t, top - t, right + t, top + t).PtInRect(point))
    mode += kDragTop;
  else if (CRect(left - t, bottom - t, right + t, bottom + t).PtInRect(point))
    mode += kDragBottom;
  m_nDragMode = mode;
}

// Opposite corners share a diagonal cursor; a mode outside these eight gives the arrow.
UINT CPageTemplateSettings::CursorForMode(int mode) {
  switch (mode) {
    case kDragBottom:
    case kDragTop: return kCursorNS;
    case kDragRight:
    case kDragLeft: return kCursorWE;
    case kDragBottom | kDragRight:
    case kDragTop | kDragLeft: return kCursorNWSE;
    case kDragTop | kDragRight:
    case kDragLeft | kDragBottom: return kCursorNESW;
    default: return kCursorArrow;
  }
}

// Converts a dialog point to preview coordinates and tells whether it lies inside. The converted
// point is set for outside points too, but not when the preview has no window.
bool CPageTemplateSettings::ToPreview(CPoint point, CPoint& inPreview) {
  if (m_preview.GetSafeHwnd() == nullptr) return false;
  CRect r;
  m_preview.GetWindowRect(&r);
  ScreenToClient(&r);
  inPreview = CPoint(point.x - r.left, point.y - r.top);
  return r.PtInRect(point) != FALSE;
}

// Takes a position in page units and moves the grabbed lines to it. At height 106920, a y of 99720
// gives a bottom margin of 7200. WriteValue suppresses the change handler, so the preview is
// refreshed once, at the end.
void CPageTemplateSettings::DragTo(CPoint p) {
  CPageInfo& t = m_template;
  if ((m_nDragMode & kDragTop) != 0) {
    t.m_nTopMargin = p.y;
    WriteValue(IDC_TOP, t.m_nTopMargin);
  } else if ((m_nDragMode & kDragBottom) != 0) {
    t.m_nBottomMargin = t.m_nHeight - p.y;
    WriteValue(IDC_BOTTOM, t.m_nBottomMargin);
  }
  if ((m_nDragMode & kDragLeft) != 0) {
    t.m_nLeftMargin = p.x;
    WriteValue(IDC_LEFT, t.m_nLeftMargin);
  } else if ((m_nDragMode & kDragRight) != 0) {
    t.m_nRightMargin = t.m_nWidth - p.x;
    WriteValue(IDC_RIGHT, t.m_nRightMargin);
  }
  SetPreview(true);
}

void CPageTemplateSettings::OnMouseMove(UINT nFlags, CPoint point) {
  CPoint local;
  const bool inside = ToPreview(point, local);
  // During a drag the mode is not worked out again, so the grabbed line stays the same even when
  // it passes another. Moves outside the preview are ignored and the margin keeps its last value.
  if ((nFlags & MK_LBUTTON) != 0 && m_bCapturing) {
    if (inside) DragTo(m_preview.WndToImg(local));
    return;
  }
  if (inside) {
    const CPoint p = m_preview.WndToImg(local);
    // Hovering sets the mode that the press and the cursor then use.
    SetDragMode(p.x, p.y);
    return;
  }
  m_nDragMode = 0;
  CDialog::OnMouseMove(nFlags, point);
}

void CPageTemplateSettings::OnLButtonDown(UINT nFlags, CPoint point) {
  CPoint local;
  // A press starts a drag only if an earlier move found a line within reach.
  if (ToPreview(point, local) && m_nDragMode != 0) {
    SetCapture();
    m_bCapturing = true;
    return;
  }
  CDialog::OnLButtonDown(nFlags, point);
}

void CPageTemplateSettings::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_bCapturing && m_nDragMode != 0) {
    ReleaseCapture();
    m_bCapturing = false;
    CPoint local;
    // A release inside the preview keeps the mode, so the same line can be grabbed again without a
    // move; outside, the mode and cursor are reset.
    if (!ToPreview(point, local)) {
      m_nDragMode = 0;
      ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
    }
    return;
  }
  m_bCapturing = false;
  CDialog::OnLButtonUp(nFlags, point);
}

// Picks the cursor from the mode found by the last mouse move. TRUE ends the processing, so the
// choice stands.
BOOL CPageTemplateSettings::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  const UINT cursor = CursorForMode(m_nDragMode);
  if (cursor == kCursorArrow) {
    CDialog::OnSetCursor(pWnd, nHitTest, message);
  }
  ::SetCursor(::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(UINT_PTR(cursor))));
  return TRUE;
}
