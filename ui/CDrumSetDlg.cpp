/*
 * Edits which drum key sits on which staff position, for each number of staff lines. The grid
 * draws two columns of drum names around the staff and keeps the links of one line count in m_row;
 * dragging between a name and a position changes that row and notifies the dialog. The dialog
 * copies the row into its work map, looks up the matching template name, and stores the row in the
 * result map when another line count is chosen or on OK. The grid loads its row from the map given
 * to Init, so an edited row must be stored before the line count changes.
 */
#include "ui/CDrumSetDlg.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "framework/drawing/CDC.h"
#include "framework/foundation/WinGdi.h"
#include "framework/windows/CClientDC.h"
#include "framework/windows/CDataExchange.h"
#include "playback/CMidiTimerDll.h"
#include "playback/state/CMidiInstrumentManager.h"
#include "score-base/user-libraries/CMidiInstruments.h"
#include "ui/CTemplateDlgs.h"

namespace {

// The vertical middle of the area Init sets, 12 to 388; DrawStaff mirrors everything about it.
const int kAreaMiddle = 200;
const COLORREF kGreyFill = 0xDDDDDD;
const COLORREF kGreyOutline = 0xAAAAAA;
const COLORREF kBlack = 0;
const COLORREF kWhite = 0xFFFFFF;
const int kAuditionVelocity = 100;

// Sounds (on) or ends a drum key on the default drum channel, when playback
// is running; nothing otherwise.
void SoundDrum(int key, bool on) {
  CMidiInstrumentManager* manager = CMidiInstrumentManager::GetInstanceIfAny();
  // Key 0 stands for a position without a drum and makes no sound.
  if (manager == nullptr || CMidiTimerDll::sm_section == nullptr || key <= 0 || key > 127) return;
  int device = 0, channel = 0;
  if (!manager->GetDefaultDrumDeviceAndChannel(device, channel) || device < 0 || device > 31) return;
  // Packs device, velocity, key and status from the top byte down. Device 1, channel 9, key 38
  // switched on gives 0x01642699. A drum is ended by the same note-on status with velocity 0, as
  // MIDI allows.
  const DWORD word = DWORD(device & 0xFF) << 24 | DWORD(on ? kAuditionVelocity : 0) << 16 | DWORD(key) << 8 |
                     DWORD(0x90 | (channel & 0x0F));
  // The second argument has one bit for each device, which is why devices above 31 were turned
  // away.
  CMidiTimerDll::MidiMessage(word, LONG(1u << device));
}

void FrameBox(CDC* dc, int l, int t, int r, int b, COLORREF fill, COLORREF outline) {
  // The corners may come in either order; DrawStaff passes its lower box from the bottom up.
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  dc->FillSolidRect(l, t, r - l, b - t, outline);
  // The outline colour fills the whole box first, and the inside then leaves a frame of one pixel.
  // A box of two pixels or less shows the outline colour only.
  if (r - l > 2 && b - t > 2) dc->FillSolidRect(l + 1, t + 1, r - l - 2, b - t - 2, fill);
}

// The two anchors of a and b whose x coordinates are closest.
bool ClosestAnchors(const CDrumField& a, const CDrumField& b, CPoint& pa, CPoint& pb) {
  // Stays -1 until a pair is found; then pa and pb are left unset and the answer is false. Anchors
  // at (-1, -1) count as unused. For a name at x 358 and a narrow position with anchors at 208 and
  // 291, the distances are 150 and 67, so the line ends at 291.
  int best = -1;
  for (const CPoint& p : a.m_anchor) {
    if (p.x == -1 && p.y == -1) continue;
    for (const CPoint& q : b.m_anchor) {
      if (q.x == -1 && q.y == -1) continue;
      const int d = std::abs(p.x - q.x);
      if (best < 0 || d < best) {
        best = d;
        pa = p;
        pb = q;
      }
    }
  }
  return best >= 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// The grid

BEGIN_MESSAGE_MAP(CDrumStatic, CStatic)
  ON_WM_DESTROY()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_RBUTTONDOWN()
  ON_WM_ERASEBKGND()
  ON_WM_KILLFOCUS()
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CDrumStatic::CDrumStatic() {}

// A drum still sounding would otherwise never get its note end.
CDrumStatic::~CDrumStatic() { StopAudition(); }

// Keeps the pointer to the map, so the map must outlive its use here. May be called again to
// switch to another map, as the dialog does for the default and for a loaded template.
bool CDrumStatic::Init(CDrumSet* map, int lines) {
  m_pMap = map;
  m_nLines = lines;
  for (int key = kFirstKey; key <= kLastKey; ++key) m_names[key - kFirstKey] = CMidiInstruments::GetDrumName(key, DRUM_GM);
  m_area = CRect(162, 12, 297, 388);
  m_crBackground = 0xFFFFFF;
  m_crLink = 0;
  m_crText = 0;
  // A COLORREF has blue in its high byte, so this is blue.
  m_crSelection = 0xFF0000;
  m_bDragging = false;
  m_pDragStart = m_pDragTarget = nullptr;
  m_bHasTarget = false;
  StopAudition();
  Recalculate();
  return true;
}

// Recalculate reloads m_row from the map, so changes the caller has not stored are lost.
void CDrumStatic::SetNumLines(int lines) {
  m_nLines = lines;
  Recalculate();
  if (GetSafeHwnd() != nullptr) Invalidate(TRUE);
}

// Lays out all fields anew and loads the row for the line count. The drag is dropped as well,
// because its pointers lead into the arrays rebuilt here.
void CDrumStatic::Recalculate() {
  m_keyMap.RemoveAll();
  m_drumFields.RemoveAll();
  for (CDrumField& f : m_positions) f = CDrumField();
  m_bDragging = false;
  m_pDragStart = m_pDragTarget = nullptr;
  m_bHasTarget = false;
  const int drawn = DrawnLines();

  // Drum names of the right column, keys 35 to 59 from the bottom.
  for (int key = kFirstKey; key <= 59; ++key) {
    const int k = key - kFirstKey;
    CDrumField f;
    f.m_rect = CRect(358, 373 - kRowHeight * k, 458, 386 - kRowHeight * k);
    f.m_nKey = key;
    // The size before Add is the index the new field gets, the same one m_keyMap stores for the
    // key.
    f.m_nIndex = m_drumFields.GetSize();
    f.m_nKind = CDrumField::kDrumName;
    f.m_anchor[0] = CPoint(358, 379 - kRowHeight * k);
    m_keyMap.SetAt(key, m_drumFields.Add(f));
  }
  // The 25 positions from the bottom: narrow ones off the staff, wide ones
  // on it.
  const int narrow = 13 - drawn;
  for (int r = 0; r < CDrumSet::kPositions; ++r) {
    const bool wide = r >= narrow && r < narrow + 2 * drawn - 1;
    CDrumField& f = m_positions[r];
    f.m_rect = CRect(wide ? 168 : 208, 373 - kRowHeight * r, 291, 387 - kRowHeight * r);
    f.m_nIndex = r;
    f.m_nKind = CDrumField::kPosition;
    const int centre = 380 - kRowHeight * r;
    // One anchor on each side, so that a link can leave towards either column of names;
    // ClosestAnchors picks the side.
    f.m_anchor[0] = CPoint(f.m_rect.left, centre);
    f.m_anchor[1] = CPoint(291, centre);
  }
  // Drum names of the left column, keys 60 to 81 from the bottom.
  for (int key = 60; key <= kLastKey; ++key) {
    const int k = key - 60;
    CDrumField f;
    f.m_rect = CRect(2, 351 - kRowHeight * k, 102, 364 - kRowHeight * k);
    f.m_nKey = key;
    f.m_nIndex = m_drumFields.GetSize();
    f.m_nKind = CDrumField::kDrumName;
    f.m_anchor[0] = CPoint(102, 357 - kRowHeight * k);
    m_keyMap.SetAt(key, m_drumFields.Add(f));
  }
  // Has to come last, since it writes the keys into the positions cleared above. The row for a
  // line count is that count less one.
  GetLinksFrom(m_pMap, m_nLines - 1);
}

// Without a map or with a row out of range the grid is left without links. From here on m_row and
// the keys of m_positions hold the same values, and every change has to be made to both.
void CDrumStatic::GetLinksFrom(CDrumSet* map, int row) {
  if (map != nullptr && row >= 0 && row < CDrumSet::kRows)
    std::memcpy(m_row, map->m_map[row], sizeof m_row);
  else
    std::memset(m_row, 0, sizeof m_row);
  for (int r = 0; r < CDrumSet::kPositions; ++r) m_positions[r].m_nKey = m_row[r];
  if (GetSafeHwnd() != nullptr) Invalidate(FALSE);
}

// The pointer leads into the field arrays and holds only until the next Recalculate.
CDrumField* CDrumStatic::FieldAt(CPoint point) {
  for (int i = 0; i < m_drumFields.GetSize(); ++i)
    if (m_drumFields[i].m_rect.PtInRect(point)) return &m_drumFields[i];
  for (CDrumField& f : m_positions)
    if (f.m_rect.PtInRect(point)) return &f;
  return nullptr;
}

CDrumField* CDrumStatic::PositionField(int position) {
  return position >= 0 && position < CDrumSet::kPositions ? &m_positions[position] : nullptr;
}

// Null for key 0 and for any key without a name field.
CDrumField* CDrumStatic::DrumField(int key) {
  int index = -1;
  if (!m_keyMap.Lookup(key, index) || index < 0 || index >= m_drumFields.GetSize()) return nullptr;
  return &m_drumFields[index];
}

// ---- Drawing

void CDrumStatic::CreateDrawingObjects() {
  // Creates only what is missing, so it can be called before each drawing.
  if (m_font.GetSafeHandle() == nullptr) m_font.CreateFont(12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  if (m_linkPen.GetSafeHandle() == nullptr) m_linkPen.CreatePen(PS_SOLID, 1, m_crLink);
  if (m_selectionPen.GetSafeHandle() == nullptr) m_selectionPen.CreatePen(PS_SOLID, 1, m_crSelection);
}

void CDrumStatic::OnDraw(CDC* pDC) {
  CreateDrawingObjects();
  DrawTemplate(pDC);
  DrawLinks(pDC);
}

void CDrumStatic::DrawTemplate(CDC* pDC) {
  // A fixed size stands in when there is no window to ask.
  CRect client(0, 0, 480, 392);
  if (GetSafeHwnd() != nullptr) GetClientRect(&client);
  pDC->FillSolidRect(&client, m_crBackground);
  DrawStaff(pDC);
  CFont* oldFont = pDC->SelectObject(&m_font);
  // Names taking part in a drag are left out here; DrawChanging draws them in the selection colour
  // on top of the links.
  for (int i = 0; i < m_drumFields.GetSize(); ++i)
    if (!InDrag(&m_drumFields[i])) DrawDrumName(pDC, m_drumFields[i]);
  pDC->SelectObject(oldFont);
}

void CDrumStatic::DrawStaff(CDC* pDC) {
  const int X = m_area.left, y = kAreaMiddle;
  const int drawn = DrawnLines();
  // Lines are 30 apart. An odd count has a line at the middle; an even count is shifted by 15 so
  // that the middle falls in a space. With 5 lines, o is 0 and h is 60, giving lines at 0, 30 and
  // 60 on both sides; with 4, o is 15 and h is 45, giving 15 and 45.
  const int o = drawn % 2 == 0 ? 15 : 0;
  const int h = (drawn / 2) * 30 - o;
  FrameBox(pDC, X + 31, 153, X + 43, 247, kWhite, kBlack);
  FrameBox(pDC, X + 6, y - h, X + 19, y + h, kGreyFill, kGreyOutline);
  FrameBox(pDC, X + 117, y - o - 180, X + 130, y + o + 180, kGreyFill, kGreyOutline);
  FrameBox(pDC, X + 46, y - o - 180, X + 59, y - h, kGreyFill, kGreyOutline);
  FrameBox(pDC, X + 46, y + o + 180, X + 59, y + h, kGreyFill, kGreyOutline);
  const int staffLines = (drawn + 1) / 2;
  // For two lines the loop starts at 1, which leaves out the innermost ones.
  for (int i = m_nLines == 2 ? 1 : 0; i < staffLines; ++i)
    for (int sign : {-1, 1}) pDC->FillSolidRect(X + 6, y + sign * (30 * i + o) - 3, 124, 6, kBlack);
  // The short lines go on where the staff ends, above and below, up to the sixth step.
  for (int i = staffLines; i <= 6; ++i)
    for (int sign : {-1, 1}) pDC->FillSolidRect(X + 46, y + sign * (30 * i + o) - 3, 84, 6, kBlack);
}

void CDrumStatic::DrawDrumName(CDC* pDC, const CDrumField& field) {
  // The key serves as an index into m_names, so it must lie within the named range.
  if (field.m_nKey < kFirstKey || field.m_nKey > kLastKey) return;
  CRect r = field.m_rect;
  pDC->FillSolidRect(&r, m_crBackground);
  pDC->SetBkColor(m_crBackground);
  pDC->SetTextColor(InDrag(&field) ? m_crSelection : m_crText);
  // A name whose anchor is on its left edge belongs to the right column. The text is aligned
  // towards the anchor, so the link starts next to it.
  const bool rightColumn = field.m_anchor[0].x < r.CenterPoint().x;
  const CString& name = m_names[field.m_nKey - kFirstKey];
  // A long name may run past its field into the free room beside the column.
  pDC->DrawText(name, &r, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | (rightColumn ? DT_LEFT : DT_RIGHT));
}

void CDrumStatic::DrawLinks(CDC* pDC) {
  CPen* oldPen = pDC->SelectObject(&m_linkPen);
  for (CDrumField& position : m_positions) {
    if (position.m_nKey == 0) continue;
    CDrumField* drum = DrumField(position.m_nKey);
    // A link with both ends in the drag is left to DrawChanging, which draws it in the selection
    // colour.
    if (drum == nullptr || (InDrag(drum) && InDrag(&position))) continue;
    CPoint a, b;
    if (!ClosestAnchors(*drum, position, a, b)) continue;
    pDC->MoveTo(a);
    pDC->LineTo(b);
  }
  pDC->SelectObject(oldPen);
}

// Draws straight to the window during a drag, without waiting for a paint message. With the
// template, the background is filled again, which removes the marks of the previous target.
void CDrumStatic::DrawChanging(bool withTemplate) {
  if (GetSafeHwnd() == nullptr) return;
  CreateDrawingObjects();
  CClientDC dc(this);
  if (withTemplate) DrawTemplate(&dc);
  DrawLinks(&dc);
  if (!m_bDragging || m_pDragStart == nullptr) return;
  CFont* oldFont = dc.SelectObject(&m_font);
  CPen* oldPen = dc.SelectObject(&m_selectionPen);
  // The list holds null in place of a target that is not there.
  for (CDrumField* f : {m_pDragStart, m_bHasTarget ? m_pDragTarget : nullptr}) {
    if (f == nullptr) continue;
    if (f->m_nKind == CDrumField::kDrumName) {
      DrawDrumName(&dc, *f);
    } else {
      CRect r = f->m_rect;
      dc.MoveTo(r.left, r.top);
      // A rectangle does not include its right and bottom edges, hence the 1 taken off to keep the
      // frame inside.
      dc.LineTo(r.right - 1, r.top);
      dc.LineTo(r.right - 1, r.bottom - 1);
      dc.LineTo(r.left, r.bottom - 1);
      dc.LineTo(r.left, r.top);
    }
  }
  CPoint a, b;
  if (m_bHasTarget && m_pDragTarget != nullptr && ClosestAnchors(*m_pDragStart, *m_pDragTarget, a, b)) {
    dc.MoveTo(a);
    dc.LineTo(b);
  }
  // The old objects go back before dc is destroyed, so that it does not hold the grid's pen and
  // font.
  dc.SelectObject(oldPen);
  dc.SelectObject(oldFont);
}

void CDrumStatic::OnDestroy() {
  StopAudition();
  m_font.DeleteObject();
  m_linkPen.DeleteObject();
  m_selectionPen.DeleteObject();
  CStatic::OnDestroy();
}

// ---- Mouse

void CDrumStatic::OnLButtonDown(UINT nFlags, CPoint point) {
  // The capture brings the button release here even outside the grid, and the focus lets
  // OnKillFocus end the drag when the user goes elsewhere.
  SetCapture();
  SetFocus();
  CDrumField* field = FieldAt(point);
  if (nFlags & MK_SHIFT) Audition(field);
  if (field != nullptr) {
    m_bDragging = true;
    m_pDragStart = field;
    m_bHasTarget = false;
    m_pDragTarget = nullptr;
    DrawChanging(true);
  }
}

// The second press of a double click goes to the base class, so it starts no drag.
void CDrumStatic::OnLButtonDblClk(UINT nFlags, CPoint point) { CStatic::OnLButtonDown(nFlags, point); }

void CDrumStatic::OnMouseMove(UINT nFlags, CPoint point) {
  CDrumField* field = FieldAt(point);
  if (m_bDragging && m_pDragStart != nullptr) {
    // Only a field of the other kind can be a target: a position for a name, a name for a
    // position.
    CDrumField* target = field != nullptr && field->m_nKind != m_pDragStart->m_nKind ? field : nullptr;
    // Redraws only when the target changes, not at every mouse movement.
    if (target != (m_bHasTarget ? m_pDragTarget : nullptr)) {
      m_bHasTarget = target != nullptr;
      m_pDragTarget = target;
      DrawChanging(true);
    }
  }
  // With Shift held, moving over the fields plays each in turn; Audition ignores a key that is
  // already sounding.
  if ((nFlags & MK_LBUTTON) && (nFlags & MK_SHIFT)) Audition(field);
}

void CDrumStatic::OnLButtonUp(UINT, CPoint) {
  if (m_bDragging && m_bHasTarget && m_pDragStart != nullptr && m_pDragTarget != nullptr) {
    // Must come before EndDrag, which clears both pointers.
    Link(m_pDragStart, m_pDragTarget);
    Changed();
  }
  EndDrag();
  StopAudition();
  if (GetCapture() == this) ReleaseCapture();
}

void CDrumStatic::OnRButtonDown(UINT, CPoint point) {
  // During a drag the right button only cancels it. Otherwise it removes the drum from the
  // position clicked; on a drum name it does nothing.
  if (m_bDragging) {
    EndDrag();
    return;
  }
  CDrumField* field = FieldAt(point);
  if (field == nullptr || field->m_nKind != CDrumField::kPosition) return;
  field->m_nKey = 0;
  m_row[field->m_nIndex] = 0;
  Changed();
  if (GetSafeHwnd() != nullptr) Invalidate(FALSE);
}

void CDrumStatic::OnKillFocus(CWnd* pNewWnd) {
  if (GetCapture() == this) ReleaseCapture();
  if (m_bDragging) EndDrag();
  StopAudition();
  CStatic::OnKillFocus(pNewWnd);
}

void CDrumStatic::Link(CDrumField* a, CDrumField* b) {
  // The drag may have started at either end, so the two are told apart by kind.
  CDrumField* drum = a->m_nKind == CDrumField::kDrumName ? a : b;
  CDrumField* position = a->m_nKind == CDrumField::kPosition ? a : b;
  if (drum == position || position->m_nIndex < 0 || position->m_nIndex >= CDrumSet::kPositions) return;
  const int key = drum->m_nKey;
  // A drum sits on one position at most, so its old place is cleared first. Moving key 38 from
  // position 12 to 14 sets m_row[12] to 0 and m_row[14] to 38; a drum that was on 14 loses its
  // place.
  for (int r = 0; r < CDrumSet::kPositions; ++r)
    if (m_row[r] == key) {
      m_row[r] = 0;
      m_positions[r].m_nKey = 0;
    }
  position->m_nKey = key;
  m_row[position->m_nIndex] = static_cast<unsigned char>(key);
}

void CDrumStatic::EndDrag() {
  m_bDragging = false;
  m_pDragStart = m_pDragTarget = nullptr;
  m_bHasTarget = false;
  // No erase is needed, since DrawTemplate fills the background itself.
  if (GetSafeHwnd() != nullptr) Invalidate(FALSE);
}

void CDrumStatic::Changed() {
  CWnd* parent = GetSafeHwnd() != nullptr ? GetParent() : nullptr;
  if (parent == nullptr) return;
  NMHDR header{m_hWnd, UINT_PTR(GetDlgCtrlID()), UINT(kNotifyChanged)};
  // Sent, not posted: the header lives on the stack, and the parent has taken over the row by the
  // time this returns.
  parent->SendMessage(WM_NOTIFY, WPARAM(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&header));
}

void CDrumStatic::Audition(CDrumField* field) {
  // No field and an empty position both count as key 0, which ends the sound without starting
  // another.
  const int key = field != nullptr ? field->m_nKey : 0;
  if (key == m_nPlayingKey) return;
  StopAudition();
  if (key == 0) return;
  m_nPlayingKey = key;
  SoundDrum(key, true);
}

void CDrumStatic::StopAudition() {
  // Does nothing when no drum sounds, so it can be called from every path that may end an
  // audition.
  if (m_nPlayingKey == 0) return;
  SoundDrum(m_nPlayingKey, false);
  m_nPlayingKey = 0;
}

// ---------------------------------------------------------------------------
// The dialog

BEGIN_MESSAGE_MAP(CDrumSetDlg, CDialog)
  ON_COMMAND(CDrumSetDlg::IDC_DEFAULT, OnDefault)
  ON_COMMAND(CDrumSetDlg::IDC_LOAD_TEMPLATE, OnLoadTemplate)
  ON_COMMAND(CDrumSetDlg::IDC_SAVE_TEMPLATE, OnSaveTemplate)
  ON_NOTIFY(TCN_SELCHANGE, CDrumSetDlg::IDC_NUM_LINES, OnTcnSelchangeNumLines)
  ON_NOTIFY(CDrumStatic::kNotifyChanged, CDrumSetDlg::IDC_GRID, OnDrumStaticChanged)
END_MESSAGE_MAP()

CDrumSetDlg::CDrumSetDlg(CWnd* parent) : CDialog(UINT(IDD), parent) {}

void CDrumSetDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_GRID, m_grid);
  DDX_Control(pDX, IDC_NUM_LINES, m_tabs);
  DDX_Text(pDX, IDC_TEMPLATE_NAME, m_strTemplateName);
}

BOOL CDrumSetDlg::OnInitDialog() {
  m_templates.Load();
  // Set before the base call, whose data exchange puts it into the control.
  m_strTemplateName = m_templates.FindByDrumSet(m_resultMap).c_str();
  // Rows are picked by the line count less one, so the count is brought into 1 to kRows first.
  if (m_nLines < 1) m_nLines = 1;
  if (m_nLines > CDrumSet::kRows) m_nLines = CDrumSet::kRows;
  CDialog::OnInitDialog();
  m_grid.Init(&m_resultMap, m_nLines);
  m_tabs.SetCurSel(m_nLines - 1);
  return TRUE;
}

void CDrumSetDlg::StoreRow(CDrumSet& map, int lines) {
  // Takes the row the grid shows now; a line count out of range stores nothing.
  if (lines >= 1 && lines <= CDrumSet::kRows) std::memcpy(map.m_map[lines - 1], m_grid.m_row, sizeof m_grid.m_row);
}

void CDrumSetDlg::ShowTemplateName(const CDrumSet& map) {
  m_strTemplateName = m_templates.FindByDrumSet(map).c_str();
  SetDlgItemText(IDC_TEMPLATE_NAME, m_strTemplateName);
}

void CDrumSetDlg::OnTcnSelchangeNumLines(NMHDR*, LRESULT* pResult) {
  if (pResult != nullptr) *pResult = 0;
  const int lines = m_tabs.GetCurSel() + 1;
  if (lines < 1 || lines > CDrumSet::kRows || lines == m_nLines) return;
  // m_nLines still holds the old count, and the grid still the old row. Going from 5 lines to 3
  // stores row index 4 here, before SetNumLines loads row index 2.
  StoreRow(m_resultMap, m_nLines);
  m_nLines = lines;
  m_grid.SetNumLines(lines);
  StoreRow(m_workMap, lines);
}

void CDrumSetDlg::OnDrumStaticChanged(NMHDR*, LRESULT* pResult) {
  if (pResult != nullptr) *pResult = 0;
  // Only m_workMap follows each change; m_resultMap gets the row when the line count changes or on
  // OK.
  StoreRow(m_workMap, m_nLines);
  ShowTemplateName(m_workMap);
}

void CDrumSetDlg::OnDefault() {
  m_workMap.ResetToDefault();
  // From here on the grid loads its rows from m_workMap, not from m_resultMap.
  m_grid.Init(&m_workMap, m_nLines);
  ShowTemplateName(m_workMap);
}

void CDrumSetDlg::OnLoadTemplate() {
  CDrumSetLoadTemplateDlg chooser(this);
  if (chooser.DoModal() != IDOK || chooser.m_strName.IsEmpty()) return;
  const CDrumSetTemplate chosen = chooser.GetChosen();
  m_workMap = chosen.m_map;
  m_grid.Init(&m_workMap, m_nLines);
  // The name as listed; the default template a missing name gives has none.
  m_strTemplateName = CDrumSetTemplate::DisplayName(chosen.m_strName).c_str();
  SetDlgItemText(IDC_TEMPLATE_NAME, m_strTemplateName);
}

void CDrumSetDlg::OnSaveTemplate() {
  CDrumSetSaveTemplateDlg namer(this);
  if (namer.DoModal() != IDOK || namer.m_strName.IsEmpty()) return;
  CDrumSet map = m_workMap;
  // The row on screen is put into the copy, so the template holds what the user sees.
  StoreRow(map, m_nLines);
  const CDrumSetTemplate entered(CDrumSetTemplate::StoredName(namer.m_strName.GetString()), map);
  // Reads the file afresh and sets just this template, so that templates stored since the dialog
  // opened are kept.
  CDrumSetTemplates file;
  file.Load();
  file.Set(entered);
  file.Save();
  // The dialog's own list is read again, so that the lookup below can find the new name.
  m_templates.Load();
  ShowTemplateName(map);
}

void CDrumSetDlg::OnOK() {
  // The row on screen may hold changes not yet in m_resultMap, so it is stored before the dialog
  // closes.
  StoreRow(m_resultMap, m_nLines);
  CDialog::OnOK();
}
