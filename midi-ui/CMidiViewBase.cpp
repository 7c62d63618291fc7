/*
 * Draws a part as a grid of lines by bars and lets the user zoom, scroll and edit it.
 * GenerateRects lays the bars out in ticks and unzoomed line units, and painting and coordinate
 * conversion apply zoom, strip margins and scroll position on top, so a zoom needs no new layout.
 * SetupScrollSizes must run after zoom, margin or part changes, because it derives the scroll
 * range from all of them. Document hints arrive in OnUpdate, which rebuilds the layout, moves the
 * playback mark or merely repaints. Edits run inside one operation of the document's operator and
 * end in an update of the views, which replaces the rectangles, so pointers to them must be
 * fetched again.
 */
#include "midi-ui/CMidiViewBase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/drawing/CDC.h"
#include "framework/windows/CScrollBar.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CDocument.h"
#include "framework/windows/CFrameWnd.h"
#include "framework/windows/CStatusBarMac.h"
#include "framework/windows/Win32Windows.h"
#include "midi-ui/CMidiFrame.h"
#include "midi-ui/CMidiSystemDialog.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTempo.h"
#include "midi/model/CMidiTrack.h"
#include "operations/CScoreOperator.h"
#include "operations/CUndoManager.h"
#include "operations/IScoreDocument.h"
#include "playback/state/CMidiNotePlayer.h"
#include "playback/state/CPlayHints.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "score-model/structure/CScore.h"
#include "services/CGProperties.h"
#include "services/CHint.h"
#include "midi-ui/MidiViewHints.h"

namespace {

// Cuts toward zero, so -0.4 and 0.4 both give 0. The value must fit an int, which is why
// SetupScrollSizes limits its products before calling this.
int Trunc(double v) { return static_cast<int>(v); }

}  // namespace

// One switch for all views of this class, since it is static; OnShuttleOn flips it.
bool CMidiViewBase::m_bShuttle = false;

IMPLEMENT_DYNCREATE(CMidiViewBase, CMidiScrView)

BEGIN_MESSAGE_MAP(CMidiViewBase, CMidiScrView)
  ON_WM_CREATE()
  ON_WM_ERASEBKGND()
  ON_WM_HSCROLL()
  ON_WM_KEYDOWN()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_SETCURSOR()
  ON_WM_TIMER()
  ON_COMMAND(CMidiView::ID_FILE_SETTINGS, OnFileSettings)
  ON_COMMAND(CMidiViewBase::ID_EDIT_UNDO, OnEditUndo)
  ON_UPDATE_COMMAND_UI(CMidiViewBase::ID_EDIT_UNDO, OnUpdateEditUndo)
  ON_COMMAND(CMidiViewBase::ID_EDIT_REDO, OnEditRedo)
  ON_COMMAND(CMidiViewBase::ID_EDIT_UNDO_NARROW, OnEditUndoNarrow)
  ON_COMMAND(CMidiViewBase::ID_EDIT_REDO_NARROW, OnEditRedoNarrow)
  ON_UPDATE_COMMAND_UI(CMidiViewBase::ID_EDIT_REDO, OnUpdateEditRedo)
  ON_COMMAND(CMidiViewBase::ID_SHUTTLE, OnShuttleOn)
  ON_UPDATE_COMMAND_UI(CMidiViewBase::ID_SHUTTLE, OnUpdateShuttleOn)
  ON_COMMAND(CMidiViewBase::ID_ZOOM_TOOL, OnZoom)
  ON_UPDATE_COMMAND_UI(CMidiViewBase::ID_ZOOM_TOOL, OnUpdateZoom)
END_MESSAGE_MAP()

CMidiViewBase::CMidiViewBase() {
  SetStrips(20, 50);
  // Both bands write in the interface's sans-serif face; the heights follow
  // the zoom and the top margin at each paint (ResizeFonts).
  for (LOGFONT* lf : {&m_lfRow, &m_lfHeader}) {
    *lf = LOGFONT{};
    lf->lfWeight = FW_NORMAL;
    lf->lfCharSet = DEFAULT_CHARSET;
    lf->lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf->lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf->lfQuality = DEFAULT_QUALITY;
    lf->lfPitchAndFamily = DEFAULT_PITCH;
    // The face name is a fixed-size array; snprintf keeps within it and always terminates it.
    std::snprintf(lf->lfFaceName, sizeof lf->lfFaceName, "%s", "Liberation Sans");
  }
}

CMidiViewBase::~CMidiViewBase() { ClearRects(); }

void CMidiViewBase::ClearRects() {
  // Both pointers refer to rectangles held in m_lineRects, so they are dropped before the
  // rectangles are destroyed.
  m_pHotRect = nullptr;
  m_pLastHotRect = nullptr;
  m_lineRects.clear();
}

// ---- Coordinates

CPoint CMidiViewBase::LogicToScreen(CPoint p) const {
  // The zoomed value is truncated first and only then shifted by strip and scroll, so a point
  // keeps its pixel distance to its neighbours at any scroll position. Tick 480 at zoom 0.25 with
  // a left strip of 50 and a scroll of 100 lands on 120 + 50 - 100 = 70.
  const CPoint s = GetScrollPosition();
  return CPoint(Trunc(p.x * m_dXZoom) + m_leftStrip - s.x, Trunc(p.y * m_dYZoom) + m_topStrip - s.y);
}

// Converts the two corners separately, so rectangles that share an edge in ticks share it in
// pixels too.
CRect CMidiViewBase::LogicToScreen(const CRect& r) const {
  return CRect(LogicToScreen(CPoint(r.left, r.top)), LogicToScreen(CPoint(r.right, r.bottom)));
}

CPoint CMidiViewBase::ScreenToLogic(CPoint p) const {
  // The inverse of LogicToScreen up to rounding: at zoom 0.25 the ticks 480 to 483 share one
  // pixel, and that pixel gives back 480. A point inside a strip can give a negative result while
  // the view is scrolled to its start.
  const CPoint s = GetScrollPosition();
  return CPoint(Trunc((p.x + s.x - m_leftStrip) / m_dXZoom), Trunc((p.y + s.y - m_topStrip) / m_dYZoom));
}

CRect CMidiViewBase::ScreenToLogic(const CRect& r) const {
  return CRect(ScreenToLogic(CPoint(r.left, r.top)), ScreenToLogic(CPoint(r.right, r.bottom)));
}

CRect CMidiViewBase::GetDataRect() const {
  CRect client;
  GetClientRect(&client);
  // Only the left and top edges move in; right and bottom stay those of the client area.
  client.left = m_leftStrip;
  client.top = m_topStrip;
  return client;
}

// ---- Zoom and margins

void CMidiViewBase::SetXZoom(double z) {
  // Clamping comes before the comparison, so a request beyond the limit while already at the limit
  // does not count as a change.
  z = std::clamp(z, m_dMinXZoom, m_dMaxXZoom);
  if (z != m_dXZoom) m_bXZoomChanged = true;
  m_dXZoom = z;
  SetupScrollSizes();
  CallFrameSyncronize();
}

// Unlike SetXZoom this neither renews the scroll sizes nor tells the frame; both Zoom methods call
// SetupScrollSizes afterwards. The flag makes the next paint check the row font.
void CMidiViewBase::SetYZoom(double z) {
  z = std::clamp(z, m_dMinYZoom, m_dMaxYZoom);
  if (z != m_dYZoom) m_bYZoomChanged = true;
  m_dYZoom = z;
}

void CMidiViewBase::Zoom(double x, double y) {
  SetXZoom(x);
  SetYZoom(y);
  SetupScrollSizes();
  if (m_hWnd != nullptr) Invalidate(TRUE);
}

void CMidiViewBase::Zoom(double x, double y, CPoint p) {
  const CPoint s = GetScrollPosition();
  // The point under p is kept in unrounded logical units and must be taken before the zoom
  // changes, as it depends on the old factors.
  const double lx = (s.x - m_leftStrip + p.x) / m_dXZoom;
  const double ly = (s.y - m_topStrip + p.y) / m_dYZoom;
  SetXZoom(x);
  SetYZoom(y);
  // The new range has to be in place before the scroll positions below are set.
  SetupScrollSizes();
  CRect data = GetDataRect();
  CPoint c = data.CenterPoint();
  // From here c is half the data area, measured from the strips. With zoom 0.5, strip 20, no
  // scroll and p.x 220, lx is 400; at zoom 1 and a data width of 600 the view scrolls to 400 - 300
  // = 100, which puts the point in the middle of the data area.
  c.x -= m_leftStrip;
  c.y -= m_topStrip;
  // Uses m_dXZoom rather than x, since the setter may have clamped it. Points near the start
  // cannot be centred, so the position stops at 0.
  OnHScroll2(SB_THUMBTRACK, std::max(0, Trunc(lx * m_dXZoom) - c.x));
  OnVScroll2(SB_THUMBTRACK, std::max(0, Trunc(ly * m_dYZoom) - c.y));
  if (m_hWnd != nullptr) Invalidate(TRUE);
}

void CMidiViewBase::ZoomIn() {
  CRect client;
  GetClientRect(&client);
  Zoom(2 * m_dXZoom, 2 * m_dYZoom, client.CenterPoint());
}

void CMidiViewBase::ZoomOut() {
  CRect client;
  GetClientRect(&client);
  Zoom(m_dXZoom / 2, m_dYZoom / 2, client.CenterPoint());
}

void CMidiViewBase::ZoomToRect(const CRect& screen) {
  // Converted while the old zoom still holds. The rectangle may have been dragged in any
  // direction, so it is normalized before its width and height are used.
  CRect lr = ScreenToLogic(screen);
  lr.NormalizeRect();
  // A rectangle without width or height leaves that axis as it is.
  CRect client;
  GetClientRect(&client);
  // The zoom that makes the rectangle fill the data area: a client 800 pixels wide with a strip of
  // 50 and a rectangle of 1500 ticks give 750 / 1500 = 0.5. Zoom clamps the result.
  const double x = lr.Width() > 0 ? double(client.Width() - m_leftStrip) / lr.Width() : m_dXZoom;
  const double y = lr.Height() > 0 ? double(client.Height() - m_topStrip) / lr.Height() : m_dYZoom;
  Zoom(x, y, screen.CenterPoint());
}

void CMidiViewBase::ZoomByClick(CPoint p, double factor) {
  const CPoint c = GetDataRect().CenterPoint();
  double x = m_dXZoom * factor, y = m_dYZoom * factor;
  // A click in the top strip zooms only the time axis and a click in the left strip only the line
  // axis; the untouched axis takes the middle of the data area as its point. In the corner both
  // conditions hold, so neither factor changes.
  if (p.y < m_topStrip) {
    y = m_dYZoom;
    p.y = c.y;
  }
  if (p.x < m_leftStrip) {
    x = m_dXZoom;
    p.x = c.x;
  }
  Zoom(x, y, p);
}

void CMidiViewBase::SetLineHeight(int line, int newHeight) {
  const int h = GetLineHeight(line);
  const int f = GetFirstLine();
  // A line without height, or one above the first, has nothing to scale by.
  if (h <= 0 || line < f) return;
  // The change of height is spread over the lines from the first to this one, so that with equal
  // lines this line's lower edge moves by newHeight - h. For the third line, h 20 and newHeight 50
  // give 30 / 3 + 20 = 30, which makes the zoom 1.5 times as large, and the lower edge goes from
  // 60 to 90.
  m_dYZoom = (double(newHeight - h) / (line - f + 1) + h) * m_dYZoom / h;
}

void CMidiViewBase::SetTopMargin(int m) {
  // A strip never gets smaller than 5 pixels. The flag lets the next paint fit the header font to
  // the new height.
  m_topStrip = std::max(m, 5);
  m_bTopMarginChanged = true;
}

void CMidiViewBase::SetLeftMargin(int m) {
  m_leftStrip = std::max(m, 5);
  m_bLeftMarginChanged = true;
  SetupScrollSizes();
  CallFrameSyncronize();
}

void CMidiViewBase::SetupScrollSizes() {
  CMidi* midi = GetMidi();
  m_nTotalTicks = midi != nullptr ? midi->GetTotalTicks() : 0;
  // A displayed part's own length takes precedence over that of the whole model.
  if (m_pPart != nullptr) m_nTotalTicks = m_pPart->GetTotalTicks();
  long long height = 0;
  for (int i = GetFirstLine(); i < GetLineCount(); ++i) height += GetLineHeight(i);
  const double maxInt = 2147483647.0;
  // The products are limited in floating point, because converting a double beyond the int range
  // is undefined.
  CSize total(Trunc(std::min(m_nTotalTicks * m_dXZoom, maxInt)), Trunc(std::min(height * m_dYZoom, maxInt)));
  // One scroll step is a tick's width across and half the first line's height down, at least one
  // pixel each, so that a small zoom cannot leave the scroll bar's arrows without effect.
  CSize line(std::max(1, Trunc(std::ceil(m_dXZoom))),
             std::max(1, Trunc(std::ceil(GetLineHeight(GetFirstLine()) * m_dYZoom * 0.5))));
  // Without a window the sizes are only stored, so zoom and margins can be set before the view is
  // created.
  if (m_hWnd != nullptr)
    SetScrollSizes(total, line);
  else
    m_totalSize = total, m_lineSize = line;
}

// ---- Layout

void CMidiViewBase::GenerateRects() {
  // The old layout goes first, so without a part or lines the view is left with no rectangles
  // instead of stale ones.
  ClearRects();
  if (m_pPart == nullptr) return;
  const int n = GetLineCount(), f = GetFirstLine();
  if (n <= 0) return;
  // The vector is indexed by line number, so lines before the first one keep an empty entry; the
  // painting loops start at the first line or skip empty entries.
  m_lineRects.resize(static_cast<size_t>(n));
  double x0 = 0.0, x1 = 0.0;
  for (CMidiSystem* bar = m_pPart->GetFirstSystem(); bar != nullptr; bar = bar->GetNextSystem()) {
    // A multi-bar rest takes as many chunks as bars it stands for.
    for (int repeat = 0; repeat < std::max(1, bar->GetMultiRest()); ++repeat) {
      // The edges are summed as doubles and truncated only for the rectangle, so rounding does not
      // build up over a long part and each bar begins exactly where the last one ended.
      x1 += bar->GetMeasureBaseDuration();
      double y0 = 0.0, y1 = 0.0;
      for (int line = std::max(f, 0); line < n; ++line) {
        y1 += GetLineHeight(line);
        CMidiMeasure* m = GetMeasureForLine(bar, line);
        CMidiMeasureRect& r = m_lineRects[size_t(line)].emplace_back(m, this);
        r = CRect(Trunc(x0), Trunc(y0), Trunc(x1), Trunc(y1));
        // Runs after the bar's own edges are set, so the contents can be placed relative to them.
        // A line without a measure in this bar still gets its empty rectangle, which keeps the bar
        // positions aligned across lines.
        if (m != nullptr) GenerateMeasureRect(r, m, line);
        y0 = y1;
      }
      x0 = x1;
    }
  }
}

// ---- Painting

void CMidiViewBase::ResizeFonts(CDC* dc) {
  // A logical font's size depends on the device, so the limit in points is converted with the
  // resolution of the context being painted.
  const int dpi = std::max(1, dc->GetDeviceCaps(LOGPIXELSY));
  // A font is made again from its logical font only when its pixel height
  // changes (the logical font keeps it as a negative character height).
  auto remake = [dpi](CFont& font, LOGFONT& lf, int h, int maxPt) {
    // At 96 dpi a height of 40 pixels is 30 points; with a limit of 12 points it is cut to 12 * 96
    // / 72 = 16 pixels.
    if (h * 72 / dpi > maxPt) h = maxPt * dpi / 72;
    h = std::max(h, 1);
    if (lf.lfHeight == -h && font.GetSafeHandle() != nullptr) return;
    lf.lfHeight = -h;
    lf.lfWidth = 0;
    font.DeleteObject();
    font.CreateFontIndirect(&lf);
  };
  // The flags stay set until OnDraw has finished, so zooms made between two paints cost one check
  // here.
  if (m_bYZoomChanged) remake(m_fontRow, m_lfRow, Trunc(GetDefLineHeight() * m_dYZoom) - 2, m_nMaxRowFontPt);
  if (m_bTopMarginChanged) remake(m_fontHeader, m_lfHeader, m_topStrip * 2 / 3, m_nMaxHeaderFontPt);
}

void CMidiViewBase::OnDraw(CDC* dc) {
  Mac_InvalidateStoredState();
  dc->SetViewportOrg(m_leftStrip, m_topStrip);
  ResizeFonts(dc);
  DrawInternal(dc);
  // DrawInternal leaves its scrolled origin and clip region behind. The playback mark and the drag
  // feedback work in client pixels and may reach over the strips, so both are reset first.
  dc->SetViewportOrg(0, 0);
  dc->SelectClipRgn(nullptr);
  if (m_nPlayMarkTime >= 0) DrawPlaybackMark(m_nPlayMarkTime, dc);
  DrawDragFeedback(dc);
  m_bLeftMarginChanged = m_bTopMarginChanged = m_bXZoomChanged = m_bYZoomChanged = false;
  ++m_nPainted;
}

// Calls f for the bars that touch the visible area, with the line, the bar's rectangle and its
// position counted from 1. Lines run downward and bars to the right, so the first one beyond the
// client area ends its loop. Bars skipped on the left are still counted, so the number is right
// when the view is scrolled.
template <class F>
void CMidiViewBase::ForVisibleBars(F&& f) {
  CRect client;
  GetClientRect(&client);
  const CPoint s = GetScrollPosition();
  const int first = GetFirstLine();
  if (first < 0) return;
  for (size_t line = size_t(first); line < m_lineRects.size(); ++line) {
    Line& bars = m_lineRects[line];
    if (bars.empty()) continue;
    const CRect z = bars.front().GetZoomedRect(m_dXZoom, m_dYZoom);
    if (z.bottom < s.y) continue;
    if (z.top > s.y + client.Height()) break;
    int number = 0;
    for (CMidiMeasureRect& bar : bars) {
      ++number;
      const CRect b = bar.GetZoomedRect(m_dXZoom, m_dYZoom);
      if (b.right < s.x) continue;
      if (b.left > s.x + client.Width()) break;
      f(int(line), bar, number);
    }
  }
}

void CMidiViewBase::DrawInternal(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  const int w = client.Width(), h = client.Height();
  const int L = m_leftStrip, T = m_topStrip;
  const CPoint s = GetScrollPosition();
  const int R = m_totalSize.cx + L, B = m_totalSize.cy + T;
  dc->SetViewportOrg(0, 0);
  dc->FillSolidRect(0, 0, w, h, 0xFFFFFF);
  dc->FillSolidRect(L, T, w - L, std::min(B, h) - T, m_crBackground);
  dc->FillSolidRect(0, 0, L, h, 0xFFFFFF);
  dc->FillSolidRect(0, 0, w, T, 0xFFFFFF);
  CPen* oldPen = dc->SelectObject(&m_penFrame);
  // With the null brush the rectangles draw only their outline and leave the fills above intact.
  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
  dc->Rectangle(0, 0, std::max(R, w) + 1, T);
  dc->Rectangle(0, 0, L, std::min(B, h) + 1);
  CFont* oldFont = dc->SelectObject(m_fontHeader.GetSafeHandle() != nullptr ? &m_fontHeader : nullptr);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(0x000000);
  // Clip rectangles are in device pixels.
  dc->IntersectClipRect(L, 0, w, T);
  // The bar headers follow the horizontal scroll only; the track headers below follow the vertical
  // scroll only.
  dc->SetViewportOrg(L - s.x, 0);
  DrawSysHeaders(dc);
  dc->SelectClipRgn(nullptr);
  if (m_fontRow.GetSafeHandle() != nullptr) dc->SelectObject(&m_fontRow);
  dc->SetViewportOrg(0, 0);
  dc->IntersectClipRect(0, T, L, h);
  dc->SetViewportOrg(0, T - s.y);
  DrawTrHeaders(dc);
  dc->SelectClipRgn(nullptr);
  if (oldFont != nullptr) dc->SelectObject(oldFont);
  dc->SetViewportOrg(0, 0);
  // Frames the corner and the left strip again over whatever the two header passes drew at their
  // edges.
  dc->SelectObject(&m_penFrame);
  dc->Rectangle(0, 0, L, T);
  dc->Rectangle(0, 0, L, std::min(B, h) + 1);
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
  dc->IntersectClipRect(L, T, std::max(R, w) + 1, std::min(B, h) + 1);
  dc->SetViewportOrg(L - s.x, T - s.y);
  // The order is the stacking: selection below, grid lines over it, bar contents on top.
  DrawSelection(dc);
  DrawNet(dc);
  DrawMeasuresInternal(dc);
}

void CMidiViewBase::DrawSystemHeader(CDC* dc, CMidiSystem*, int x0, int x1, int n) {
  const int T = m_topStrip;
  CPen* old = dc->SelectObject(&m_penFrame);
  dc->MoveTo(x1, 0);
  dc->LineTo(x1, T - 1);
  dc->SelectObject(old);
  CRect cell(x0 + 1, 1, x1 - 1, T - 1);
  // A cell this narrow has no room for a number, so only the separator is drawn.
  if (cell.Width() <= 1) return;
  // Large enough for any 32-bit number with its sign and terminator.
  char text[16];
  snprintf(text, sizeof text, "%d", n);
  dc->DrawText(text, -1, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CMidiViewBase::DrawSysHeaders(CDC* dc) {
  const int f = GetFirstLine();
  // The first line's bars stand for all lines, since GenerateRects gives each line the same bar
  // edges.
  if (f < 0 || size_t(f) >= m_lineRects.size() || m_lineRects[size_t(f)].empty()) return;
  CRect client;
  GetClientRect(&client);
  const CPoint s = GetScrollPosition();
  const Line& bars = m_lineRects[size_t(f)];
  int number = 0;
  for (const CMidiMeasureRect& bar : bars) {
    ++number;
    const int x0 = Trunc(bar.left * m_dXZoom), x1 = Trunc(bar.right * m_dXZoom);
    if (x1 < s.x) continue;
    if (x0 > s.x + client.Width()) return;
    DrawSystemHeader(dc, bar.m_pMeasure != nullptr ? bar.m_pMeasure->GetSystem() : nullptr, x0, x1, number);
  }
  // Past the last bar the numbering goes on with the last bar's width.
  const CMidiMeasureRect& last = bars.back();
  const int w = Trunc(last.right * m_dXZoom) - Trunc(last.left * m_dXZoom);
  // Without a width the loop below would never advance.
  if (w < 1) return;
  CMidiSystem* bar = last.m_pMeasure != nullptr ? last.m_pMeasure->GetSystem() : nullptr;
  // Counts bars left of the view without drawing them. Eight bars of 120 pixels end at 960; in a
  // view that reaches to 1200 the numbers 9, 10 and 11 follow at 960, 1080 and 1200.
  for (int x0 = Trunc(last.right * m_dXZoom); x0 <= s.x + client.Width(); x0 += w)
    if (x0 + w >= s.x) DrawSystemHeader(dc, bar, x0, x0 + w, ++number);
    else ++number;
}

void CMidiViewBase::DrawTrHeaders(CDC* dc) {
  const int first = GetFirstLine();
  CRect client;
  GetClientRect(&client);
  const CPoint s = GetScrollPosition();
  if (first < 0) return;
  for (size_t line = size_t(first); line < m_lineRects.size(); ++line) {
    if (m_lineRects[line].empty()) continue;
    // All bars of a line share its top and bottom, so the first one is enough to place the header.
    const CMidiMeasureRect& bar = m_lineRects[line].front();
    const int y0 = Trunc(bar.top * m_dYZoom), y1 = Trunc(bar.bottom * m_dYZoom);
    if (y1 < s.y) continue;
    if (y0 > s.y + client.Height()) break;
    DrawTrackHeader(dc, y0, y1, int(line));
  }
}

void CMidiViewBase::DrawNet(CDC* dc) {
  const int f = GetFirstLine();
  if (f < 0 || size_t(f) >= m_lineRects.size()) return;
  CRect client;
  GetClientRect(&client);
  const CPoint s = GetScrollPosition();
  const int totalH = m_totalSize.cy;
  CPen* old = dc->SelectObject(&m_penFrame);
  double y = 0.0;
  for (int i = f; i < GetLineCount(); ++i) {
    y += GetLineHeight(i) * m_dYZoom;
    if (y > s.y + client.Height()) break;
    if (y > s.y) {
      dc->MoveTo(-1, Trunc(y));
      dc->LineTo(std::max<int>(m_totalSize.cx, s.x + client.Width()), Trunc(y));
    }
  }
  auto drawBar = [&](int x0, int x1, long beat) {
    // Beat lines go first and the bar line last, so the bar line covers a beat line that falls on
    // the same pixel.
    dc->SelectObject(&m_penBeat);
    // A beat of no length would never reach the bar line.
    if (beat > 0 && Trunc(beat * m_dXZoom) >= 1) {
      int x = x0;
      // Each position is computed from the bar's start, not from the previous line, so truncation
      // does not add up. With beat 480, zoom 0.25 and a bar from 0 to 480 pixels the lines fall at
      // 120, 240, 360 and 480.
      for (long b = beat; x < x1; b += beat) {
        x = Trunc(b * m_dXZoom + x0);
        dc->MoveTo(x, 0);
        dc->LineTo(x, totalH);
      }
    }
    dc->SelectObject(&m_penBar);
    dc->MoveTo(x1, 0);
    dc->LineTo(x1, totalH);
  };
  const Line& bars = m_lineRects[size_t(f)];
  for (const CMidiMeasureRect& bar : bars) {
    const int x0 = Trunc(bar.left * m_dXZoom), x1 = Trunc(bar.right * m_dXZoom);
    if (x1 < s.x) continue;
    if (x0 > s.x + client.Width()) break;
    CMidiSystem* system = bar.m_pMeasure != nullptr ? bar.m_pMeasure->GetSystem() : nullptr;
    drawBar(x0, x1, system != nullptr ? system->GetBeatDuration() : 0);
  }
  if (!bars.empty()) {
    const CMidiMeasureRect& last = bars.back();
    const int w = Trunc(last.right * m_dXZoom) - Trunc(last.left * m_dXZoom);
    CMidiSystem* system = last.m_pMeasure != nullptr ? last.m_pMeasure->GetSystem() : nullptr;
    if (w > 0)
      for (int x0 = Trunc(last.right * m_dXZoom); x0 <= s.x + client.Width(); x0 += w)
        drawBar(x0, x0 + w, system != nullptr ? system->GetBeatDuration() : 0);
  }
  // A negative time means there is no edit mark.
  if (CMidi* midi = GetMidi(); midi != nullptr && midi->GetEditMarkTime() >= 0) {
    dc->SelectObject(&m_penEditMark);
    const int x = Trunc(midi->GetEditMarkTime() * m_dXZoom);
    dc->MoveTo(x, 0);
    dc->LineTo(x, totalH);
  }
  dc->SelectObject(old);
}

void CMidiViewBase::DrawSelection(CDC* dc) {
  ForVisibleBars([&](int, CMidiMeasureRect& bar, int) {
    CMidiMeasure* m = bar.m_pMeasure;
    if (m == nullptr || !m->IsSelected()) return;
    // Selection bounds count from the bar's start, and a negative one stands for the bar's own
    // edge. In a bar from 1920 to 3840 a start of 480 and an end of -1 select 2400 to 3840.
    const long start = m->GetSelectionStart() < 0 ? bar.left : bar.left + m->GetSelectionStart();
    const long end = m->GetSelectionEnd() < 0 ? bar.right : bar.left + m->GetSelectionEnd();
    const CRect z = ZoomRect(CRect(int(start), bar.top, int(end), bar.bottom), m_dXZoom, m_dYZoom);
    dc->FillSolidRect(&z, kSelectionColor);
  });
}

void CMidiViewBase::DrawMeasuresInternal(CDC* dc) {
  ForVisibleBars([&](int, CMidiMeasureRect& bar, int) { bar.Draw(dc, m_dXZoom, m_dYZoom); });
}

void CMidiViewBase::DrawPlaybackMark(long t, CDC* dc) {
  CRect client;
  GetClientRect(&client);
  const int x = LogicToScreen(CPoint(int(std::min<long>(t, 0x7FFFFFFF)), 0)).x;
  // The mark is left out over the left strip and past the end of the part, but it does run through
  // the header strip from the top.
  if (x < client.left || x > client.right || x <= m_leftStrip || x > m_leftStrip + m_totalSize.cx) return;
  CPen* old = dc->SelectObject(&m_penPlayMark);
  dc->MoveTo(x, 0);
  dc->LineTo(x, std::min(m_topStrip + int(m_totalSize.cy), client.Height()) - 1);
  dc->SelectObject(old);
}

void CMidiViewBase::InvalidateColumn(int x) {
  if (m_hWnd == nullptr) return;
  CRect client;
  GetClientRect(&client);
  // Two pixels to each side of the mark, five in all, as the right edge of a rectangle is
  // exclusive.
  CRect strip(x - 2, client.top, x + 3, client.bottom);
  InvalidateRect(&strip, TRUE);
}

// The mark is removed by repainting its strip rather than drawing it again.
void CMidiViewBase::RedrawPlaybackMark(long t, bool atLeft, int mode) {
  CRect client;
  GetClientRect(&client);
  // A negative t only removes the mark, and mode 0 never scrolls. Otherwise the view scrolls only
  // when the new time is outside the data area.
  if (t >= 0 && mode != 0) {
    const int x = LogicToScreen(CPoint(int(std::min<long>(t, 0x7FFFFFFF)), 0)).x;
    if (x >= client.right || x < client.left + m_leftStrip) ScrollToTime(t, atLeft, mode, client.Width() / 10);
  }
  // Both columns are computed after the scroll, because its repaint has already drawn the old mark
  // at its shifted place. Storing the new time last lets the old position still be found here.
  if (m_nPlayMarkTime >= 0) InvalidateColumn(LogicToScreen(CPoint(int(m_nPlayMarkTime), 0)).x);
  if (t >= 0) InvalidateColumn(LogicToScreen(CPoint(int(std::min<long>(t, 0x7FFFFFFF)), 0)).x);
  m_nPlayMarkTime = t;
}

void CMidiViewBase::ScrollToTime(long t, bool atLeft, int mode, int offset) {
  if (mode == 0) return;
  CRect client;
  GetClientRect(&client);
  const double W = client.Width(), X = t * m_dXZoom, L = m_leftStrip;
  double target = -1;
  // In mode 1 the time goes to the left edge of the data area, or else to its right edge. Mode 2
  // swaps the sides and keeps offset pixels of distance. With X 3000, W 800, L 50 and offset 80
  // the targets are 3000 and 2250 in mode 1, 2330 and 2920 in mode 2.
  if (mode == 1) target = atLeft ? X : X - W + L;
  if (mode == 2) target = atLeft ? X - W + L + offset : X - offset;
  if (target >= 0 || mode == 1 || mode == 2) {
    if (mode == 1 || mode == 2) {
      target = std::clamp(target, 0.0, 2147483647.0);
      OnHScroll2(SB_THUMBTRACK, Trunc(target));
    }
  }
  if (m_hWnd != nullptr) {
    Invalidate(TRUE);
    // Paints at once instead of waiting for the message loop.
    UpdateWindow();
  }
  CallFrameSyncronize();
}

// ---- Binding, updates

void CMidiViewBase::SetDisplayedPart(CMidiPart* part) {
  // Only binds the part and tells title and frame; the rectangles describe the old part until
  // GenerateRects runs.
  m_pPart = part;
  UpdateTitle();
  if (auto* frame = dynamic_cast<CMidiFrame*>(GetParentFrame())) frame->SyncMidiViewsOnPartTrackChange(this);
}

void CMidiViewBase::UpdateTitle() {
  CString title = m_pPart != nullptr ? m_pPart->GetDisplayName(false) : CString();
  if (auto* frame = dynamic_cast<CMidiBaseFrame*>(GetParentFrame())) frame->SetTitleSuffix(title);
}

void CMidiViewBase::SetTimeType(MidiTimeType type) {
  // Setting the type already in use returns here, so the frame is not told again.
  if (type == m_timeType) return;
  m_timeType = type;
  if (auto* frame = dynamic_cast<CMidiFrame*>(GetParentFrame())) frame->SyncMidiViewsOnTimeTypeChange(this);
}

void CMidiViewBase::CallFrameSyncronize() {
  if (m_hWnd == nullptr) return;
  if (auto* frame = dynamic_cast<CMidiFrame*>(GetParentFrame())) frame->SyncMidiViews(this);
}

void CMidiViewBase::SetEditMark(long t) {
  CMidi* midi = GetMidi();
  if (midi == nullptr) return;
  // The mark is stored in the model, so it belongs to all views of the document. Passing 0 lets a
  // time near the beginning snap to the very start.
  midi->SetEditMarkTime(SnapNote(t, 0));
  if (IScoreDocument* document = midi->GetDocument()) document->UpdateMidiViews(this, kHintEditMark, nullptr);
}

void CMidiViewBase::OnInitialUpdate() {
  if (CMidi* midi = GetMidi()) {
    OnNoteSnap(midi->GetNoteSnapCommand());
    // The part is bound before the base class runs, as OnUpdate ignores every hint while there is
    // none.
    if (m_pPart == nullptr) SetDisplayedPart(midi->GetNextPart(nullptr));
    auto* document = dynamic_cast<IScoreDocument*>(GetDocument());
    // Without a score the member is set directly, so the frame does not pass the change on to
    // other views.
    if (document == nullptr || !document->HasScore()) m_timeType = MidiTimeType(1);
  }
  CMidiScrView::OnInitialUpdate();
}

void CMidiViewBase::OnUpdate(CView*, LPARAM lHint, CObject* pHint) {
  if (m_pPart == nullptr || lHint < 0 || lHint >= kHintCount) return;
  switch (lHint) {
    case kHintPartRemoved: {
      auto* removed = dynamic_cast<CMidiPartRemoveHint*>(pHint);
      CMidi* midi = GetMidi();
      if (removed == nullptr || removed->m_pPart != m_pPart || midi == nullptr) return;
      // The following part takes over, else the one before it. With neither, the frame is asked to
      // close by a posted message, so that it is not destroyed while the document is still going
      // through its views.
      CMidiPart* next = midi->GetNextPart(m_pPart);
      if (next == nullptr) next = midi->GetPrevPart(m_pPart);
      if (next == nullptr) {
        ClearRects();
        m_pPart = nullptr;
        if (CWnd* frame = GetParentFrame()) frame->PostMessage(WM_CLOSE);
        return;
      }
      SetDisplayedPart(next);
      [[fallthrough]];
    }
    case kHintRebuild: {
      SetupScrollSizes();
      // The rebuild destroys the hot rectangle, so its event is remembered and the event's new
      // rectangle is looked up and selected afterwards.
      CMidiTrackEvent* hot = m_pHotRect != nullptr ? m_pHotRect->m_pEvent : nullptr;
      GenerateRects();
      if (hot != nullptr) {
        m_pHotRect = dynamic_cast<CMidiRect*>(hot->GetViewRect(this));
        if (m_pHotRect != nullptr) m_pHotRect->SetSelected(true);
      }
      if (m_hWnd != nullptr) Invalidate(TRUE);
      return;
    }
    case kHintHighlight: {
      auto* highlight = dynamic_cast<CPlayHighlight*>(pHint);
      if (highlight == nullptr || highlight->m_pEvent == nullptr) return;
      CMidiTrack* track = highlight->m_pEvent->GetTrack();
      if (track == nullptr || track->GetPart() != m_pPart) return;
      CMidiTrackEvent* event = highlight->m_pEvent;
      // In time types other than 0 the highlight is shown on the main event, which may not be the
      // event that is playing.
      if (m_timeType != MidiTimeType(0)) event = event->GetMainEvent();
      auto* r = dynamic_cast<CMidiRect*>(event->GetViewRect(this));
      if (r == nullptr) return;
      if (r->IsSelected() != highlight->m_bOn) r->SetSelected(highlight->m_bOn);
      if (m_hWnd != nullptr) {
        // The whole tie chain is repainted, with two pixels around it for its outline.
        CRect screen = LogicToScreen(r->GetTiedLogicRect());
        screen.InflateRect(2, 2);
        InvalidateRect(&screen, TRUE);
      }
      return;
    }
    case kHintPlayTime: {
      auto* time = dynamic_cast<CPlayTimeHint*>(pHint);
      if (time == nullptr) return;
      const long t = time->GetScoreTime(m_pPart);
      // In normal playback running forward, a mark that leaves the view is brought to the left
      // edge, with the coming music before it. Under the shuttle it is kept a tenth of the width
      // from the edge it moves toward.
      RedrawPlaybackMark(t, time->m_bForward, time->m_bShuttle ? 2 : 1);
      if (m_hWnd != nullptr) Invalidate(TRUE);
      return;
    }
    case kHintTrackRemoved:
    case kHintTrackRemovedFlag:
    case kHintSelection:
    case kHintEditMark:
      if (m_hWnd != nullptr) Invalidate(TRUE);
      return;
    case kHintTitle:
    case kHintTitle2:
      UpdateTitle();
      return;
    case kHintSynchronize: {
      auto* sync = dynamic_cast<CSynchronizeHint*>(pHint);
      // Only a view of the part with the same index follows; the time then goes to the left edge,
      // as in the view that was scrolled.
      if (sync != nullptr && sync->m_position >= 0 && sync->m_object == m_pPart->GetIndex())
        ScrollToTime(sync->m_position, false, 2, 0);
      return;
    }
    case kHintPlayReset: {
      CMidi* midi = GetMidi();
      // A pause keeps the mark, so the place where playback will go on stays visible.
      if (midi != nullptr && !midi->IsPaused() && !midi->IsPlaying() && !midi->IsRecording())
        RedrawPlaybackMark(-1, true, 0);
      return;
    }
    default:
      return;
  }
}

void CMidiViewBase::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
  CMidiScrView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

int CMidiViewBase::OnCreate(LPCREATESTRUCT lpcs) {
  if (CMidiScrView::OnCreate(lpcs) == -1) return -1;
  m_ToolTip.Create(this);
  m_ToolTip.Activate(FALSE);
  // The first MIDI view of a frame gives it its status bar: four text
  // panes, the page buttons' panes hidden, and the last pane.
  auto* frame = dynamic_cast<CFrameWnd*>(GetParentFrame());
  if (frame != nullptr && frame->m_pStatusBarMac == nullptr) {
    if (CStatusBarMac* bar = frame->MacCreateStatusBar(11)) {
      for (int pane = 1; pane <= 4; ++pane) bar->SetPaneSize(pane, 100);
      for (int pane = 5; pane <= 9; ++pane) bar->SetPaneSize(pane, 0);
      bar->SetPaneSize(10, 30);
      // The layout is computed again to make room for the new bar.
      frame->RecalcLayout();
    }
  }
  return 0;
}

void CMidiViewBase::OnHScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) {
  CMidiScrView::OnHScroll(nSBCode, nPos, pScrollBar);
  // The left strip stays in place while the content moves, so the whole client area is repainted.
  if (m_hWnd != nullptr) Invalidate(TRUE);
  CallFrameSyncronize();
  if (m_pPart == nullptr || !g_Properties->GetHiddenPropertyValue_bool(kViewsInStepProperty)) return;
  // The tick at the left edge of the data area, which the other views scroll to. As the sender,
  // this view is left out of the update.
  const long t = ScreenToLogic(CPoint(m_leftStrip, 0)).x;
  if (t < 0) return;
  CSynchronizeHint hint(m_pPart->GetIndex(), t);
  if (CDocument* document = GetDocument()) document->UpdateAllViews(this, kHintSynchronize, &hint);
}

void CMidiViewBase::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  UINT command = 0;
  if (nChar == 0x20) command = ID_PLAY_ON_OFF;
  if (nChar == 0xBC) command = ID_REWIND;
  if (nChar == 0x08 || nChar == 0x2E) command = ID_EDIT_CLEAR;
  if (command == 0) {
    CMidiScrView::OnKeyDown(nChar, nRepCnt, nFlags);
    return;
  }
  // Sent as a command, so a key takes the same route as the menu item or button; the base class
  // does not see these keys.
  SendMessage(WM_COMMAND, command);
}

// ---- Commands

namespace {
// Null when the document is not a score document or has no operator; undo and redo then do nothing
// and their commands are disabled.
CUndoManager* UndoManagerOf(CDocument* document) {
  auto* score = dynamic_cast<IScoreDocument*>(document);
  CScoreOperator* op = score != nullptr ? score->GetOperator() : nullptr;
  return op != nullptr ? op->GetUndoManager() : nullptr;
}
}  // namespace

void CMidiViewBase::OnFileSettings() {
  CMidiPart* part = GetDisplayedPart();
  CMidiSystem* first = part != nullptr ? part->GetFirstSystem() : nullptr;
  if (first == nullptr) return;
  // Line -1 asks for a measure that belongs to no particular line. When there is one, its track
  // receives the key signature; otherwise the whole bar does.
  CMidiMeasure* measure = GetMeasureForLine(first, -1);
  FileSettings(part, measure != nullptr ? measure->GetTrack() : nullptr);
}

void CMidiViewBase::EditSystem(CMidiSystem* bar) {
  CMidiPart* part = GetDisplayedPart();
  CMidi* midi = part != nullptr ? part->GetMidi() : nullptr;
  CScoreOperator* op = midi != nullptr ? midi->GetOperator() : nullptr;
  if (bar == nullptr || op == nullptr) return;
  CMidiSystemDialog dialog(bar, this);
  // The dialog ends before the operation begins, so a cancelled dialog leaves nothing in the
  // history.
  if (dialog.DoModal() != IDOK) return;
  op->BeginOperation(kSystemOperation);
  // A list left without a choice keeps the bar's value. A metre left as it
  // was stays as it is: setting it again would give a bar that follows the
  // metre before it an event of its own, which its undo would keep.
  const int numerator = dialog.HasNumerator() ? dialog.GetTimeSignatureNum() : bar->GetNumerator();
  const int denominator = dialog.HasDenominator() ? dialog.GetTimeSignatureDen() : bar->GetDenominator();
  if (numerator != bar->GetNumerator() || denominator != bar->GetDenominator())
    bar->OpChangeTimeSignature(op, numerator, denominator);
  if (dialog.HasKey()) {
    // A mode list without a choice gives a negative index, which is taken as 0.
    const int mode = std::max(dialog.m_nMode, 0);
    if (CMidiMeasure* measure = GetMeasureForLine(bar, -1))
      measure->OpChangeKeySignature(op, dialog.GetKeySignature(), mode);
    else
      bar->OpChangeKeySignature(op, dialog.GetKeySignature(), mode);
  }
  // No tempo anywhere in the MIDI leaves 0, which is no tempo to set.
  const long tempo = CMidiTempo::BPMToMidiTempo(dialog.m_nTempo);
  if (tempo >= 1) bar->OpChangeTempoOnMeasureStart(op, tempo);
  // Inside the operation, so one undo takes back these corrections together with the bar's
  // changes. The page layout follows once the operation is finished.
  part->CorrectInstruments(op);
  op->FinishOperation();
  part->RearrangeScorePages();
  if (CDocument* document = GetDocument()) document->UpdateAllViews(nullptr, 0, nullptr);
}

void CMidiViewBase::OnEditUndoNarrow() { ShowHistoryDropDown(ID_EDIT_UNDO, this); }

void CMidiViewBase::OnEditRedoNarrow() { ShowHistoryDropDown(ID_EDIT_REDO, this); }

// The score's pages are laid out before the views update, so that they paint the restored state. A
// document without a score skips that step. The document cannot be null here, since an undo
// manager was found through it.
void CMidiViewBase::OnEditUndo() {
  CUndoManager* undo = UndoManagerOf(GetDocument());
  if (undo == nullptr) return;
  undo->Undo();
  auto* score = dynamic_cast<IScoreDocument*>(GetDocument());
  if (score != nullptr && score->HasScore()) score->GetScore()->RearrangePages(nullptr);
  GetDocument()->UpdateAllViews(nullptr, 0, nullptr);
}

void CMidiViewBase::OnEditRedo() {
  CUndoManager* undo = UndoManagerOf(GetDocument());
  if (undo == nullptr) return;
  undo->Redo();
  auto* score = dynamic_cast<IScoreDocument*>(GetDocument());
  if (score != nullptr && score->HasScore()) score->GetScore()->RearrangePages(nullptr);
  GetDocument()->UpdateAllViews(nullptr, 0, nullptr);
}

void CMidiViewBase::OnUpdateEditUndo(CCmdUI* pCmdUI) {
  CUndoManager* undo = UndoManagerOf(GetDocument());
  pCmdUI->Enable(undo != nullptr && undo->CanUndo());
}

void CMidiViewBase::OnUpdateEditRedo(CCmdUI* pCmdUI) {
  CUndoManager* undo = UndoManagerOf(GetDocument());
  pCmdUI->Enable(undo != nullptr && undo->CanRedo());
}

void CMidiViewBase::OnShuttleOn() {
  m_bShuttle = !m_bShuttle;
  // Switching off removes the playback mark of this view without scrolling.
  if (!m_bShuttle) RedrawPlaybackMark(-1, true, 0);
}

void CMidiViewBase::OnUpdateShuttleOn(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bShuttle ? 1 : 0); }

bool CMidiViewBase::IsZoomTool() { return thePal.IsSet(PAL_ZOOM_MODE); }

void CMidiViewBase::OnZoom() {
  if (IsZoomTool()) {
    thePal.Flags(PAL_TOOL_MODES, thePal.GetSavedTools());
    // The tool saved was the zoom tool itself: the arrow instead.
    if (IsZoomTool()) thePal.Flags(PAL_TOOL_MODES, PAL_ARROW_MODE);
  } else {
    // Only the tool bits are remembered, and the second press puts them back, so the zoom tool is
    // a detour from the tool in use.
    thePal.SetSavedTools(thePal.GetFlags() & PAL_TOOL_MODES);
    thePal.Flags(PAL_TOOL_MODES, PAL_ZOOM_MODE);
  }
  thePal.RedrawCursor(false, false, false);
  if (CDocument* document = GetDocument()) document->UpdateAllViews(nullptr, 0, nullptr);
}

void CMidiViewBase::OnUpdateZoom(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  pCmdUI->SetCheck(IsZoomTool() ? 1 : 0);
}

// ---- Note drags

void CMidiViewBase::UpdateAll(long hint) {
  if (CDocument* document = GetDocument()) document->UpdateAllViews(nullptr, hint, nullptr);
}

CMidiNote* CMidiViewBase::BeginNoteDrag(CMidiNote* note, UINT kind, CPoint p, CScoreOperator* op) {
  // A tie chain is dragged as a whole, so the caller must go on with the returned note instead of
  // the one it passed. If the first note has no rectangle in this view, the hot rectangle set
  // earlier is used and must exist.
  note = note->GetFirstTiedNote();
  if (auto* first = dynamic_cast<CMidiRect*>(note->GetViewRect(this))) m_pHotRect = first;
  m_ptAnchor = m_ptLast = p;
  // The distance from the note's upper left corner to the pointer: p at (130, 84) on a note at
  // (120, 80) gives (10, 4), so the note need not jump to the pointer.
  m_ptGrab = p - LogicToScreen(m_pHotRect->GetTiedLogicRect()).TopLeft();
  // Stays open for the whole drag; ApplyNoteDrag finishes it.
  op->BeginOperation(kind);
  // With the mouse captured, moves and the button's release reach this view even outside its
  // window.
  SetCapture();
  PopupToolTip(CString(), false);
  SetTimer(kDragTimer, 0, nullptr);
  return note;
}

void CMidiViewBase::RecalculateEditedNote(CMidiNote* note) {
  if (CMidiMeasure* m = note->GetMeasure()) {
    // The bar is recalculated before the views are told, since their new rectangles are made from
    // its values.
    m->MarkForRecalculation(false);
    m->RecalculateAll(true);
  }
  UpdateAll(0);  // the views rebuild their bars
}

bool CMidiViewBase::RepitchDraggedNote(CMidiNote* note, int pitch, CScoreOperator* op) {
  note->OpChangePitch(op, pitch);
  RecalculateEditedNote(note);
  // The new pitch sounds for half the note's shown length.
  CMidiNotePlayer::PlayNote(note->GetPitch(), note->GetDuration(MIDI_TIME_DISPLAY) / 2, note->GetInstrument(), false);
  // The update has replaced the rectangles, so the pointer is fetched again. False tells the
  // caller that the note is no longer shown here and the drag has nothing to hold.
  m_pHotRect = dynamic_cast<CMidiRect*>(note->GetViewRect(this));
  return m_pHotRect != nullptr;
}

void CMidiViewBase::ApplyNoteDrag(CMidiTrackEvent* event, UINT kind, long value, bool apply) {
  CMidi* midi = GetMidi();
  if (midi != nullptr) midi->UnselectAll(true);
  const bool changed = apply && HandleUserOperation(event, kind, value);
  // Finishes the operation on every path, also when the drag was given up or changed nothing; left
  // open, it would take in later edits.
  if (CScoreOperator* op = GetOperator()) op->FinishOperation();
  // A drag without effect counts as a click: the event is selected and the edit mark goes to its
  // start, snapped to the grid.
  if (!changed) {
    event->Select();
    SetEditMark(event->GetAbsTime(m_timeType));
  }
}
