/*
 * Draws and runs a scrolling panel of control strips, one for each pairing of a track with an
 * instrument its notes use. Create reads column positions from a dialog layout, then OnInitDialog
 * builds the strips, sizes the panel and adds the scroll bar. Strips are found by arithmetic on
 * control ids, so position in m_Strips, vertical place and id block must move together when strips
 * come or go. Messages from child controls pass through Decode to the owning strip. Scrolling
 * moves the controls themselves, and m_rcFirst and m_rcArea move with them, holding the current
 * scroll offset.
 */
#include "midi-ui/CTrPlDlg.h"

#include <algorithm>
#include <functional>

#include "framework/drawing/CDC.h"
#include "framework/foundation/Win32Memory.h"
#include "framework/windows/Win32Windows.h"
#include "midi-ui/CMidiConsole.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/MidiComparers.h"
#include "operations/IScoreDocument.h"
#include "platform/windows/DialogNib.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "score-base/midi-link/CMidiInstrument.h"

namespace {
const UINT kKeyDown = 0x0100;
const WPARAM kEscape = 0x1B;
const WPARAM kSpace = 0x20;
// The gap between strips: a quarter of the row height.
const int kGapNumerator = 1;
const int kGapDenominator = 4;

// Depth-first search that tests the view itself before its children, so the first match in subview
// order wins; null when the id is nowhere in the tree.
plat::View* FindView(plat::View* view, int id) {
  if (view == nullptr) return nullptr;
  if (view->id().id == id) return view;
  for (plat::View* sub : view->subviews())
    if (plat::View* found = FindView(sub, id)) return found;
  return nullptr;
}

// Each edge is truncated after the sum, not the width by itself: x 10.6 with width 5.6 gives left
// 10 and right 16, so a width of 6.
CRect RectOf(const plat::Rect& r) {
  return CRect(int(r.origin.x), int(r.origin.y), int(r.origin.x + r.size.width), int(r.origin.y + r.size.height));
}
}  // namespace

BEGIN_MESSAGE_MAP(CTrPlDlg, CDialog)
  ON_WM_ERASEBKGND()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_SETCURSOR()
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CTrPlDlg::CTrPlDlg(CMidi* midi, CWnd* parent)
    : CDialog(IDD, parent),
      m_pMidi(midi),
      m_nRowHeight(0),
      m_nPitch(0),
      m_nEndId(kFirstId),
      m_bRecording(0),
      m_crValueText(RGB(0, 0, 0)),
      m_hCursor(nullptr),
      m_bDragging(false) {
  for (int k = 0; k < TRC_KINDS; ++k) m_Columns[k] = TrCtrlDef{k, k, 0, 0};
}

CTrPlDlg::~CTrPlDlg() {
  // The strips go before the window that is their parent. The qualified call below skips this
  // class's DestroyWindow, which would run OnDestroy again.
  OnDestroy();
  if (GetSafeHwnd() != nullptr) CWnd::DestroyWindow();
}

BOOL CTrPlDlg::CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD, LPCSTR, UINT) {
  // A plain view of our own drawing, so that the keys typed while it has the
  // focus reach the panel.
  if (parentWindow == nullptr) return FALSE;
  plat::View* v = plat::View::create(parentWindow->contentView(),
                                     plat::makeRect(bounds.left, bounds.top, bounds.Width(), bounds.Height()));
  if (v == nullptr) return FALSE;
  m_hView = HandleOf(v->handle());
  return TRUE;
}

// Takes the geometry from the layout, then makes a plain child window instead of a dialog. For
// that reason OnInitDialog is called by hand at the end, and its result is the result of Create.
BOOL CTrPlDlg::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  // The prototypes of the layout give the columns; the layout's window is
  // only read, never shown.
  auto nib = plat::DialogNib::open("d" + std::to_string(nIDTemplate));
  plat::Window* layout = nib ? nib->createWindow(std::to_string(nIDTemplate)) : nullptr;
  if (layout == nullptr || pParentWnd == nullptr) {
    // A missing parent also ends here, with the layout already built, so it has to be disposed
    // before leaving.
    if (layout != nullptr) layout->dispose();
    return FALSE;
  }
  plat::Rect content;
  layout->getBounds(plat::Window::kContentRegion, &content);
  m_szTemplate = CSize(int(content.size.width), int(content.size.height));
  CRect protos[TRC_KINDS];
  bool present[TRC_KINDS] = {};
  for (int k = 0; k < TRC_KINDS; ++k) {
    if (plat::View* v = FindView(layout->contentView(), kFirstId + k)) {
      // Frames are copied by value because the views are not used after the layout is disposed
      // below.
      protos[k] = RectOf(v->frame());
      present[k] = true;
    }
  }
  layout->dispose();
  for (int k = 0; k < TRC_KINDS; ++k) {
    m_Columns[k] = TrCtrlDef{k, k, 0, 0};
    if (!present[k]) continue;
    // Column offsets count from the first prototype, so a strip can be laid out at whatever left
    // edge its rectangle has. A kind without a prototype keeps offset and width 0.
    m_Columns[k].x = protos[k].left - protos[0].left;
    m_Columns[k].width = protos[k].Width();
  }
  m_rcFirst = CRect(protos[0].left, protos[0].top, protos[TRC_KINDS - 1].right, protos[0].bottom);
  // The row height runs from the panel's top to the bottom of the last
  // prototype.
  m_nRowHeight = protos[TRC_KINDS - 1].bottom;
  // Integer arithmetic: a row height of 24 gives a pitch of 30, and 26 gives 32, since a quarter
  // of 26 is cut to 6.
  m_nPitch = m_nRowHeight + m_nRowHeight * kGapNumerator / kGapDenominator;
  m_nIDHelp = nIDTemplate;
  if (!CWnd::Create(nullptr, "", WS_CHILD, CRect(0, 0, m_szTemplate.cx, m_szTemplate.cy), pParentWnd, nIDTemplate))
    return FALSE;
  return OnInitDialog();
}

BOOL CTrPlDlg::OnInitDialog() {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  m_Brush[0].CreateSolidBrush(CMidiConsole::ChangeColor(face, 10));
  m_Brush[1].CreateSolidBrush(CMidiConsole::ChangeColor(face, -5));
  InstallHandlers();
  BuildStrips();
  // The id range opens only after the strips exist. While they are first being built m_nEndId
  // still equals kFirstId, so Decode refuses their ids and early notifications reach no strip.
  m_nEndId = kFirstId + kIdsPerStrip * GetStripCount();
  const int bottom = m_Strips.empty() ? m_rcFirst.top : m_Strips.back()->GetRect().bottom;
  // The margin above the first strip is repeated below the last one.
  m_rcArea = CRect(0, 0, m_rcFirst.right, bottom + m_rcFirst.top);
  // The panel ends where the next strip would begin.
  CRect window;
  GetWindowRect(&window);
  if (GetParent() != nullptr) GetParent()->ScreenToClient(&window);
  window.bottom = window.top + m_rcFirst.top + GetStripCount() * m_nPitch;
  MoveWindow(&window, FALSE);
  // Comes after the resize because the bar is placed from the client rectangle. A size message
  // before this finds no bar and leaves the scrolling alone.
  CreateScrollBar();
  return GetParent() != nullptr;
}

// Strip i gets the ids from kFirstId + i * kIdsPerStrip and the top m_rcFirst.top + i * m_nPitch.
// Decode and the insert and delete methods depend on this, so rect and id must advance together.
void CTrPlDlg::BuildStrips() {
  if (m_pMidi == nullptr) return;
  CRect rect = m_rcFirst;
  int id = kFirstId;
  for (int p = 0; p < m_pMidi->GetNumParts(); ++p) {
    CMidiPart* part = m_pMidi->GetPart(p);
    for (int t = 0; t < part->GetNumTracks(false); ++t) {
      CMidiTrack* track = part->GetTrack(unsigned(t));
      std::vector<CMidiInstrument*> used;
      for (const auto& entry : track->GetInstrumentNoteUsageTable())
        if (entry.second != 0) used.push_back(entry.first);
      // Sorting makes the order of a track's strips follow the comparer and not the order of the
      // usage table. Entries with a count of 0 were left out above.
      std::sort(used.begin(), used.end(), MidiInstrumentComparer);
      for (CMidiInstrument* instrument : used) {
        auto* strip = new CTrPlayCtrls;
        m_Strips.push_back(strip);
        strip->Create(rect, id, this, track, instrument, m_Columns, TRC_KINDS, 1);
        rect.OffsetRect(0, m_nPitch);
        id += kIdsPerStrip;
      }
    }
  }
}

void CTrPlDlg::CreateScrollBar() {
  if (m_VScroll.GetSafeHwnd() != nullptr) m_VScroll.DestroyWindow();
  CRect client;
  GetClientRect(&client);
  // The inset keeps the bar off the painted frame: in a client area of 200 by 100 the bar runs
  // from x 183 to 198 and from y 1 to 99.
  client.DeflateRect(2, 1);
  CRect bar(client.right - 15, client.top, client.right, client.bottom);
  m_VScroll.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, bar, this, IDC_VSCROLL);
  UpdateYScroll(FALSE);
}

BOOL CTrPlDlg::DestroyWindow() {
  OnDestroy();
  return CWnd::DestroyWindow();
}

// Reached from the destructor, from DestroyWindow and from the destroy message, so it must bear
// repeating: clearing the list leaves no strip to be deleted twice.
void CTrPlDlg::OnDestroy() {
  for (CTrPlayCtrls* strip : m_Strips) delete strip;
  m_Strips.clear();
  m_Brush[0].DeleteObject();
  m_Brush[1].DeleteObject();
}

CScrollBar* CTrPlDlg::GetScrollBarCtrl(int bar) const {
  return bar == 1 && m_VScroll.GetSafeHwnd() != nullptr ? const_cast<CScrollBar*>(&m_VScroll) : nullptr;
}

// Splits a control id into strip index and kind: kFirstId + 2 * kIdsPerStrip + 3 gives strip 2,
// kind 3. An id outside the range leaves both outputs untouched, so callers set them beforehand.
// The last test also refuses an index beyond the present strips.
bool CTrPlDlg::Decode(int id, int* strip, int* kind) const {
  if (id < kFirstId || id >= m_nEndId) return false;
  *strip = (id - kFirstId) / kIdsPerStrip;
  *kind = (id - kFirstId) % kIdsPerStrip;
  return *strip < GetStripCount();
}

// Gives a strip's controls the colour of the band behind them, using the brush that OnEraseBkgnd
// handed to the strip.
HBRUSH CTrPlDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  int index = 0, kind = 0;
  if (pWnd == nullptr || pDC == nullptr || !Decode(pWnd->GetDlgCtrlID(), &index, &kind))
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  CTrPlayCtrls* strip = GetStrip(index);
  pDC->SetBkMode(TRANSPARENT);
  // The window must be the strip's own control, not merely one with a matching id, before it is
  // cast to CChanBox.
  if (kind == TRC_CHANNEL_BOX && pWnd == strip->GetControl(kind)) {
    auto* box = static_cast<CChanBox*>(pWnd);
    pDC->SetTextColor(box->GetTextColor());
    return *box->GetBrush();
  }
  if (kind == TRC_VOLUME_VALUE || kind == TRC_PAN_VALUE) pDC->SetTextColor(m_crValueText);
  CBrush* band = strip->GetBackBrush();
  if (band == nullptr) return nullptr;
  LOGBRUSH record;
  band->GetLogBrush(&record);
  pDC->SetBkColor(record.lbColor);
  return *band;
}

// Paints alternating bands, one per run of neighbouring strips with the same track, and tells each
// strip which brush lies behind it. A band is filled only when the next track or the end of the
// list shows where it stops.
BOOL CTrPlDlg::OnEraseBkgnd(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  int brush = 0;
  int gap = GetStripCount() < 2 ? 11 : 5;
  CMidiTrack* bandTrack = nullptr;
  int bandTop = 0;
  int bandBottom = 0;
  bool open = false;
  for (CTrPlayCtrls* strip : m_Strips) {
    if (open && strip->GetTrack() == bandTrack) {
      bandBottom = strip->GetRect().bottom;
    } else {
      int y = 0;
      if (open) {
        // The border lies two thirds of the way to the next strip: a band ending at 100 before a
        // strip at 106 is closed at 104. That gap of 4 is reused below the last band.
        y = (bandBottom + 2 * strip->GetRect().top) / 3;
        gap = y - bandBottom;
        pDC->FillRect(CRect(client.left, bandTop, client.right, y), &m_Brush[brush]);
        brush ^= 1;
      }
      bandTrack = strip->GetTrack();
      bandTop = y;
      bandBottom = strip->GetRect().bottom;
      open = true;
    }
    strip->SetBackBrush(&m_Brush[brush]);
  }
  int restTop = client.top;
  if (open) {
    restTop = bandBottom + gap;
    pDC->FillRect(CRect(client.left, bandTop, client.right, restTop), &m_Brush[brush]);
  }
  // The rest takes the brush the next band would have had, or brush 1 when there are no strips.
  if (restTop < client.bottom) pDC->FillRect(CRect(client.left, restTop, client.right, client.bottom), &m_Brush[open ? brush ^ 1 : 1]);
  // The one-pixel frame.
  CBrush black(RGB(0, 0, 0));
  pDC->FrameRect(&client, &black);
  return TRUE;
}

void CTrPlDlg::UpdateYScroll(int redraw) {
  if (m_VScroll.GetSafeHwnd() == nullptr) return;
  CRect client;
  GetClientRect(&client);
  // The range is the hidden height plus 6 pixels: an area of 500 in a client height of 300 gives
  // 206, and a client height of 600 gives 0.
  const int range = std::max(m_rcArea.Height() - client.Height() + 6, 0);
  m_VScroll.SetScrollRange(0, range, redraw);
  m_VScroll.SetScrollPos(-m_rcArea.top, redraw);
  // When everything fits again but the area is still scrolled up, it is brought back to the top.
  // OnVScroll then calls this method once more, now with the top at 0, so the recursion ends.
  if (m_rcArea.top < 0 && range == 0) SendMessage(WM_VSCROLL, SB_TOP, 0);
}

void CTrPlDlg::UpdateXScroll(int) {
  // The panel keeps no horizontal bar of its own: the range is that of the
  // area beyond the client width, reported through OnHScroll.
}

// A positive dy moves the content down, towards the start of the list. The scroll position is
// -m_rcArea.top, so a thumb at 100 with the top at -40 gives a dy of -60 and a new top of -100.
void CTrPlDlg::OnVScroll(UINT nSBCode, int nPos, CScrollBar*) {
  CRect client;
  GetClientRect(&client);
  int dy = 0;
  switch (nSBCode) {
    case SB_LINEUP: dy = m_nPitch; break;
    case SB_LINEDOWN: dy = -m_nPitch; break;
    case SB_PAGEUP: dy = 5 * m_nPitch; break;
    case SB_PAGEDOWN: dy = -5 * m_nPitch; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: dy = -(nPos + m_rcArea.top); break;
    case SB_TOP: dy = -m_rcArea.top; break;
    case SB_BOTTOM: dy = client.Height() - m_rcArea.bottom; break;
    default: return;
  }
  // The area's top stays at or above the client's top.
  dy = std::min(dy, -m_rcArea.top);
  if (nSBCode != SB_THUMBPOSITION && nSBCode != SB_THUMBTRACK) {
    const int maximum = std::max(m_rcArea.Height() - client.Height() + 6, 0);
    const int position = -m_rcArea.top;
    // Stops line, page and end steps at the end of the range. When the range is 0, a line down
    // from position 0 becomes a dy of 0.
    if (position - dy > maximum) dy = position - maximum;
  }
  // The move comes first, because UpdateYScroll sets the thumb from the m_rcArea it changes.
  MoveControls(0, dy);
  UpdateYScroll(TRUE);
}

void CTrPlDlg::OnHScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) {
  // With a bar the message comes from a control inside a strip and goes to that strip; without one
  // it scrolls the whole panel sideways.
  if (pScrollBar != nullptr) {
    int strip = 0, kind = 0;
    CWnd* bar = reinterpret_cast<CWnd*>(pScrollBar);
    if (Decode(bar->GetDlgCtrlID(), &strip, &kind)) m_Strips[size_t(strip)]->OnCtrlMessage(kind, int(nSBCode), unsigned(nPos), 1);
    return;
  }
  CRect client;
  GetClientRect(&client);
  int dx = 0;
  switch (nSBCode) {
    case 0: dx = 10; break;  // line left
    case 1: dx = -10; break;
    case 2: dx = 100; break;
    case 3: dx = -100; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: dx = ((m_rcArea.left - nPos) / 10) * 10; break;
    case SB_TOP: dx = -m_rcArea.left; break;
    case SB_BOTTOM: dx = client.Width() - m_rcArea.right; break;
    default: return;
  }
  dx = std::min(dx, -m_rcArea.left);
  // Keeps an area wider than the client from leaving its right edge: with the area's right at 500
  // and the client's at 300, a dx of -250 becomes -200.
  if (client.Width() < m_rcArea.Width() && m_rcArea.right + dx < client.right) dx = client.right - m_rcArea.right;
  MoveControls(dx, 0);
  UpdateXScroll(TRUE);
  if (CWnd* console = GetParent())
    console->SendMessage(WM_HSCROLL, WPARAM((nSBCode & 0xFFFF) | (UINT(dx) << 16)), 0);
}

// Controls are moved without repainting, and one Invalidate at the end covers them all. The strip
// rectangles, m_rcFirst and m_rcArea must shift by the same amount, or strips inserted later would
// land at unscrolled places.
void CTrPlDlg::MoveControls(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  for (CTrPlayCtrls* strip : m_Strips) {
    for (int k = 0; k < TRC_KINDS; ++k) {
      CWnd* control = strip->GetControl(k);
      if (control == nullptr || control->GetSafeHwnd() == nullptr) continue;
      CRect r;
      control->GetWindowRect(&r);
      ScreenToClient(&r);
      r.OffsetRect(dx, dy);
      control->MoveWindow(&r, FALSE);
    }
    strip->OffsetRect(dx, dy);
  }
  m_rcFirst.OffsetRect(dx, dy);
  m_rcArea.OffsetRect(dx, dy);
  Invalidate();
}

void CTrPlDlg::OnSize(UINT nType, int cx, int cy) {
  // Blocks re-entry while the bar is moved and the scroll state updated. Being static, the flag is
  // shared by all panels of this class.
  static bool inside = false;
  CWnd::OnSize(nType, cx, cy);
  if (inside) return;
  inside = true;
  if (m_VScroll.GetSafeHwnd() != nullptr) {
    CRect client;
    GetClientRect(&client);
    client.DeflateRect(2, 1);
    m_VScroll.MoveWindow(CRect(client.right - 15, client.top, client.right, client.bottom), TRUE);
  }
  UpdateYScroll(TRUE);
  UpdateXScroll(TRUE);
  inside = false;
}

// The strip sees the notification code first, and the base class still gets the command
// afterwards.
BOOL CTrPlDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  int strip = 0, kind = 0;
  if (Decode(int(wParam & 0xFFFF), &strip, &kind))
    m_Strips[size_t(strip)]->OnCtrlMessage(kind, int(HIWORD(wParam)), 0, 1);
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CTrPlDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message != kKeyDown) return CDialog::PreTranslateMessage(pMsg);
  if (pMsg->wParam == kEscape) {
    CMidiConsole* console = CMidiConsole::m_pInstance;
    // The console closes only if it shows the same CMidi as this panel; Escape is used up either
    // way.
    if (console != nullptr && m_pMidi != nullptr && console->GetMidi() == m_pMidi) console->Close();
    return TRUE;
  }
  if (pMsg->wParam == kSpace) {
    // Space types into a strip's name field.
    CWnd* focus = CWnd::GetFocus();
    if (focus != nullptr) {
      int strip = 0, kind = 0;
      int id = focus->GetDlgCtrlID();
      if (!Decode(id, &strip, &kind) && focus->GetParent() != nullptr) Decode(focus->GetParent()->GetDlgCtrlID(), &strip, &kind);
      if (Decode(id, &strip, &kind) && (kind == TRC_NAME_EDIT || kind == TRC_TRACK_NAMES)) return FALSE;
    }
    // Without a document to play, the key goes on to the base class.
    if (m_pMidi != nullptr && m_pMidi->GetDocument() != nullptr) {
      m_pMidi->GetDocument()->TogglePlayback();
      return TRUE;
    }
  }
  return CDialog::PreTranslateMessage(pMsg);
}

void CTrPlDlg::OnLButtonDown(UINT, CPoint point) {
  m_bDragging = true;
  m_ptDragStart = point;
  // Capture keeps the moves coming when the pointer outruns the panel.
  SetCapture();
}

void CTrPlDlg::OnMouseMove(UINT, CPoint point) {
  if (m_bDragging) MoveParentWindow(point);
}

void CTrPlDlg::OnLButtonUp(UINT, CPoint point) {
  if (!m_bDragging) return;
  MoveParentWindow(point);
  m_bDragging = false;
  ReleaseCapture();
}

// The start point is in client coordinates and is not updated, because the panel travels with its
// parent. Pressed at x 10 and dragged to 14, the parent moves by 4 and the pointer is at 10 again,
// so a repeated event there moves nothing.
void CTrPlDlg::MoveParentWindow(CPoint point) {
  CWnd* console = GetParent();
  if (console == nullptr || point == m_ptDragStart) return;
  CRect r;
  console->GetWindowRect(&r);
  r.OffsetRect(point.x - m_ptDragStart.x, point.y - m_ptDragStart.y);
  console->MoveWindow(&r, TRUE);
}

BOOL CTrPlDlg::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  int strip = 0, kind = 0;
  if (pWnd != nullptr && m_hCursor != nullptr && Decode(pWnd->GetDlgCtrlID(), &strip, &kind) && kind == TRC_CHANNEL_BOX) {
    ::SetCursor(m_hCursor);
    return TRUE;
  }
  return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

// Only a change of state has an effect. A start is just remembered, while a stop is passed on to
// the strips.
void CTrPlDlg::Recording(int recording) {
  if (recording == m_bRecording) return;
  m_bRecording = recording;
  if (recording == 0 && m_pMidi != nullptr)
    for (CTrPlayCtrls* strip : m_Strips) strip->Recording(0);
}

// Moves only the bottom edge; a negative dy shrinks the parent.
void CTrPlDlg::GrowParent(int dy) {
  CWnd* console = GetParent();
  if (console == nullptr || console->GetSafeHwnd() == nullptr) return;
  CRect r;
  console->GetWindowRect(&r);
  r.bottom += dy;
  console->MoveWindow(&r, TRUE);
}

// Places the strip before the first one whose display name is not less than the new name: Flute
// goes between Bass and Piano, at position 1. A name already present is refused before anything
// has changed.
bool CTrPlDlg::InsertTrackChannel(CMidiTrack* track, CMidiInstrument* instrument) {
  if (track == nullptr) return false;
  const CString name = track->GetDisplayName(false);
  size_t position = 0;
  while (position < m_Strips.size() && !(m_Strips[position]->GetTrack()->GetDisplayName(false) >= name)) ++position;
  for (CTrPlayCtrls* strip : m_Strips)
    if (strip->GetTrack()->GetDisplayName(false) == name) return false;
  SetRedraw(FALSE);
  // Runs from the last strip back, so each one moves into ids and space already vacated and no two
  // strips share an id on the way.
  for (size_t i = m_Strips.size(); i-- > position;) m_Strips[i]->Move(m_nPitch, kIdsPerStrip);
  // m_rcFirst carries the scroll offset, so the new strip lines up with its neighbours in a
  // scrolled panel too.
  CRect rect = m_rcFirst;
  rect.OffsetRect(0, int(position) * m_nPitch);
  auto* strip = new CTrPlayCtrls;
  m_Strips.insert(m_Strips.begin() + long(position), strip);
  strip->Create(rect, kFirstId + kIdsPerStrip * int(position), this, track, instrument, m_Columns, TRC_KINDS, 1);
  m_nEndId += kIdsPerStrip;
  // The area must be right before UpdateYScroll below, which computes the range from it.
  m_rcArea.bottom += m_nPitch;
  SetRedraw(TRUE);
  Invalidate();
  UpdateYScroll(TRUE);
  UpdateXScroll(TRUE);
  GrowParent(m_nPitch);
  return true;
}

// Removes the first strip whose track has this display name, whatever its instrument. False, with
// nothing changed, when there is none.
bool CTrPlDlg::DeleteTrackChannel(CMidiTrack* track, CMidiInstrument*) {
  if (track == nullptr) return false;
  const CString name = track->GetDisplayName(false);
  size_t position = 0;
  while (position < m_Strips.size() && m_Strips[position]->GetTrack()->GetDisplayName(false) != name) ++position;
  if (position == m_Strips.size()) return false;
  delete m_Strips[position];
  m_Strips.erase(m_Strips.begin() + long(position));
  // Here the order is front to back: each strip moves up into the place and ids just freed before
  // it.
  for (size_t i = position; i < m_Strips.size(); ++i) m_Strips[i]->Move(-m_nPitch, -kIdsPerStrip);
  m_nEndId -= kIdsPerStrip;
  m_rcArea.bottom -= m_nPitch;
  Invalidate();
  UpdateYScroll(TRUE);
  UpdateXScroll(TRUE);
  GrowParent(-m_nPitch);
  return true;
}

// Removes the track's strips, all of them when instrument is null, otherwise those on the same
// device and channel. One pass does it: deleting A from A, B, A, C moves B up by one place and C
// by two.
bool CTrPlDlg::DeleteTrack(CMidiTrack* track, CMidiInstrument* instrument) {
  int removed = 0;
  for (size_t i = 0; i < m_Strips.size();) {
    CTrPlayCtrls* strip = m_Strips[i];
    const bool match = strip->GetTrack() == track &&
                       (instrument == nullptr || (strip->GetInstrument() != nullptr && strip->GetInstrument()->IsSameDevChan(instrument)));
    if (match) {
      delete strip;
      m_Strips.erase(m_Strips.begin() + long(i));
      ++removed;
      continue;
    }
    if (removed != 0) strip->Move(-removed * m_nPitch, -removed * kIdsPerStrip);
    ++i;
  }
  if (removed == 0) return false;
  m_nEndId -= removed * kIdsPerStrip;
  // Done before MoveWindow, since the size message that follows recomputes the scroll range from
  // m_rcArea. Here the panel itself shrinks, not its parent.
  m_rcArea.bottom -= removed * m_nPitch;
  CRect window;
  GetWindowRect(&window);
  if (GetParent() != nullptr) GetParent()->ScreenToClient(&window);
  window.bottom -= removed * m_nPitch;
  MoveWindow(&window, TRUE);
  Invalidate();
  return true;
}
