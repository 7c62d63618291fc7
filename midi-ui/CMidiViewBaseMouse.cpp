// The mouse of the MIDI grid views: hover, cursors, border drags, rubber
// band, shuttle scrubbing, auto-scroll, double clicks and tool tips.
#include <algorithm>

#include "framework/drawing/CDC.h"
#include "framework/foundation/Win32Keyboard.h"
#include "framework/windows/CFrameWnd.h"
#include "framework/windows/CStatusBarMac.h"
#include "framework/windows/CDocument.h"
#include "framework/windows/Win32Windows.h"
#include "midi-ui/CMidiPChRect.h"
#include "midi-ui/CMidiViewBase.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "playback/state/CMidiState.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "midi-ui/MidiViewHints.h"

namespace {

// These are the ids of the system's own cursors, so they are loaded with a null instance instead
// of from the program's resources.
const UINT kCursorArrow = 32512, kCursorSizeNWSE = 32642, kCursorSizeNESW = 32643, kCursorSizeWE = 32644,
           kCursorSizeNS = 32645, kCursorSizeAll = 32646;

int TruncMouse(double v) { return static_cast<int>(v); }

void SetCursorById(UINT id) { ::SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(UINT_PTR(id)))); }

}  // namespace

// The state is a set of side bits: 1 and 4 are the two vertical sides, 2 and 8 the two horizontal
// ones. A sum of two adjacent sides is a corner and gets a diagonal arrow (3 = 1 + 2), and all
// four bits together give the move cursor.
UINT CMidiViewBase::GetCursorForFrame(RectFrameState state) {
  switch (state) {
    case 1:
    case 4:
      return kCursorSizeWE;
    case 2:
    case 8:
      return kCursorSizeNS;
    case 3:
    case 12:
      return kCursorSizeNWSE;
    case 6:
    case 9:
      return kCursorSizeNESW;
    case 15:
      return kCursorSizeAll;
    default:
      return kCursorArrow;
  }
}

// Only the first bar of each line is tested, since it stands for the height of the whole row. Both
// edges count as inside, so where two rows share a border the upper one is answered. Lines without
// bars are passed over.
int CMidiViewBase::GetLineFromScreenPoint(int y) {
  const int ly = ScreenToLogic(CPoint(0, y)).y;
  const int f = GetFirstLine();
  if (f < 0) return -1;
  for (int line = f; line < GetLineCount() && size_t(line) < m_lineRects.size(); ++line) {
    const Line& bars = m_lineRects[size_t(line)];
    if (!bars.empty() && bars.front().top <= ly && ly <= bars.front().bottom) return line;
  }
  return -1;
}

// The bars of the first line stand for all lines. The right edge is exclusive, so a shared border
// belongs to the later bar: with a zoom of 0.25 and a first bar ending at tick 1920, x = 479 is
// still in it and x = 480 is in the next.
CMidiSystem* CMidiViewBase::GetSystemForXPos(int x) {
  const int f = GetFirstLine();
  if (f < 0 || size_t(f) >= m_lineRects.size()) return nullptr;
  for (const CMidiMeasureRect& bar : m_lineRects[size_t(f)])
    if (TruncMouse(bar.left * m_dXZoom) <= x && x < TruncMouse(bar.right * m_dXZoom))
      return bar.m_pMeasure != nullptr ? bar.m_pMeasure->GetSystem() : nullptr;
  return nullptr;
}

// The step is half the distance past the edge, cut to what is left to scroll. With the right edge
// at 800, a pointer at 840 asks for 20, or 5 if only 5 remain. Steps to the left or up are
// negative. The horizontal edges are tested first, so a point beyond a corner scrolls sideways
// only.
CSize CMidiViewBase::GetScrollOutside(CPoint p) {
  CSize d(0, 0);
  CRect client;
  GetClientRect(&client);
  const CPoint s = GetScrollPosition();
  const int L = m_leftStrip, T = m_topStrip;
  if (p.x <= L) {
    if (s.x > 0) d.cx = std::max((p.x - L) / 2, -s.x);
  } else if (p.x >= client.right) {
    const int limit = GetScrollLimit2(0);
    if (s.x < limit) d.cx = std::min((p.x - client.right) / 2, limit - s.x);
  } else if (p.y <= T) {
    if (s.y > 0) d.cy = std::max((p.y - T) / 2, -s.y);
  } else if (p.y >= client.bottom) {
    const int limit = GetScrollLimit2(1);
    if (s.y < limit) d.cy = std::min((p.y - client.bottom) / 2, limit - s.y);
  }
  return d;
}

void CMidiViewBase::PopupToolTip(const CString& text, bool force) {
  if (text == m_strToolTip && !force) {
    m_strToolTip = text;
    return;
  }
  // The tip stands at the pointer's last place in the view, told before and
  // after the tool changes. The tool-tip control has no window of its own:
  // it shows through the platform's help tag.
  MSG move{};
  move.hwnd = m_hWnd;
  move.message = WM_MOUSEMOVE;
  move.lParam = MAKELPARAM(m_lastMouse.x, m_lastMouse.y);
  CPoint screen = m_lastMouse;
  if (m_hWnd != nullptr) ClientToScreen(&screen);
  move.pt = screen;
  m_ToolTip.RelayEvent(&move);
  // The view is registered as a single tool, so the old text has to go before the new one is
  // added; an empty text leaves no tool at all.
  m_ToolTip.DelTool(this);
  if (!text.IsEmpty()) {
    m_ToolTip.AddTool(this, text);
    m_ToolTip.Activate(TRUE);
  } else {
    m_ToolTip.Activate(FALSE);
  }
  m_ToolTip.RelayEvent(&move);
  m_strToolTip = text;
}

// Drops the old hover state, then looks either for an event (inside the data area) or for a
// draggable border (in the bands), never both. OnLButtonDown acts on the m_nSizingLine and
// m_nSizingColumn left here, and OnLButtonDblClk on m_pHotRect. The hot rectangle belongs to
// m_lineRects, so it is valid only until the lines are rebuilt.
UINT CMidiViewBase::UpdateHover(CPoint p) {
  const CPoint s = GetScrollPosition();
  const int L = m_leftStrip, T = m_topStrip;
  // d is in zoomed pixels from the start of the music and the top of the lines. The rectangles are
  // logical, so the zooms are passed along or multiplied in at each comparison.
  const CPoint d(p.x + s.x - L, p.y + s.y - T);
  CMidiRect* before = m_pHotRect;
  if (m_pHotRect != nullptr) {
    m_pHotRect->SetSelected(false);
    m_pLastHotRect = m_pHotRect;
  } else {
    m_pLastHotRect = nullptr;
  }
  m_pHotRect = nullptr;
  m_nHotFrame = 0;
  m_nSizingLine = m_nSizingColumn = -1;
  const int f = GetFirstLine();
  if (f < 0 || size_t(f) >= m_lineRects.size()) return kCursorArrow;
  UINT cursor = kCursorArrow;
  if (p.x > L && p.y > T) {
    const int end = std::min<int>(GetLineCount(), int(m_lineRects.size()));
    // The search stops at the first rectangle found. A line whose bar holds the point but has no
    // rectangle there does not end it; the next line is still tried.
    for (int line = f; line < end && m_pHotRect == nullptr; ++line) {
      for (CMidiMeasureRect& bar : m_lineRects[size_t(line)]) {
        if (!::PtInRect(bar, d.x, d.y, m_dXZoom, m_dYZoom)) continue;
        m_pHotRect = bar.FindRect(d.x, d.y, m_dXZoom, m_dYZoom);
        break;
      }
    }
    if (m_pHotRect != nullptr) {
      m_pHotRect->SetSelected(true);
      CMidiTrackEvent* event = m_pHotRect->m_pEvent;
      CMidiTrack* track = event != nullptr ? event->GetTrack() : nullptr;
      // An event on a track that can't be edited still lights up and shows its tip, but keeps the
      // arrow and a frame state of 0.
      if (m_timeType == MidiTimeType(1) && track != nullptr && track->IsEditable()) {
        RectFrameState state = m_pHotRect->PtInFrame(d.x, d.y, 2, m_dXZoom, m_dYZoom);
        // Near a corner the left or right side wins and the top or bottom bit is dropped, so the
        // diagonal cursors do not arise from this hover.
        if (state != kFrameInside && (state & (kFrameLeft | kFrameRight)) != 0)
          state &= ~(kFrameTop | kFrameBottom);
        m_nHotFrame = state;
        cursor = GetCursorForFrame(state);
      }
    }
  } else {
    // The border is caught from two pixels before it to one pixel after it: with T = 40, y from 38
    // to 41. The tests below use the same range.
    if (p.y - 2 < T && T < p.y + 3) {
      m_nSizingLine = 0;
      cursor = kCursorSizeNS;
    }
    if (p.x < L && p.y > T) {
      // y is the bottom of row i in zoomed pixels. The sum stays a double and is truncated only
      // for the comparison, so rounding errors don't add up over many rows.
      double y = GetLineHeight(f) * m_dYZoom;
      for (int i = f; i < GetLineCount(); ++i) {
        if (d.y - 2 < TruncMouse(y) && TruncMouse(y) < d.y + 3) {
          // Zero is taken by the border of the top band, so rows count from 1: the bottom of the
          // first shown line gives 1. OnLButtonUp turns the number back into a line.
          m_nSizingLine = i - f + 1;
          cursor = kCursorSizeNS;
          break;
        }
        y += GetLineHeight(i + 1) * m_dYZoom;
      }
    }
    if (p.x - 2 < L && L < p.x + 3) {
      m_nSizingColumn = 0;
      cursor = kCursorSizeWE;
    }
    if (p.y < T && p.x > L) {
      int k = 0;
      // The columns count from 1 in the same way, and column k is the right edge of the k-th bar
      // of the first line.
      for (const CMidiMeasureRect& bar : m_lineRects[size_t(f)]) {
        ++k;
        const int right = TruncMouse(bar.right * m_dXZoom);
        if (d.x - 2 < right && right < d.x + 3) {
          m_nSizingColumn = k;
          cursor = kCursorSizeWE;
          break;
        }
      }
    }
  }
  if (m_pHotRect != before && m_hWnd != nullptr) {
    // The tip names the event under the pointer and goes when the pointer
    // leaves the events.
    PopupToolTip(m_pHotRect != nullptr ? GetToolTipForRect(m_pHotRect) : CString(), false);
    // Both the rectangle that lost the highlight and the one that gained it are repainted, with
    // two pixels to spare on each side.
    for (CMidiRect* r : {m_pLastHotRect, m_pHotRect}) {
      if (r == nullptr) continue;
      CRect screen = LogicToScreen(r->GetTiedLogicRect());
      screen.InflateRect(2, 2);
      InvalidateRect(&screen, TRUE);
    }
  }
  return cursor;
}

BOOL CMidiViewBase::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  // The hover state must not be renewed during a border drag: UpdateHover would reset the line and
  // column numbers that tell the release what to resize.
  if (m_bSizing) return TRUE;
  if (nHitTest != HTCLIENT) return CMidiScrView::OnSetCursor(pWnd, nHitTest, message);
  if (IsZoomTool()) {
    // The zoom tool hovers nothing: no event lights up, no border drags.
    if (m_pHotRect != nullptr) m_pHotRect->SetSelected(false);
    m_pHotRect = nullptr;
    m_nHotFrame = 0;
    m_nSizingLine = m_nSizingColumn = -1;
    const unsigned int id = thePal.GetCursor();
    HCURSOR cursor = id != 0 ? LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(UINT_PTR(id))) : nullptr;
    ::SetCursor(cursor != nullptr ? cursor : LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(UINT_PTR(kCursorArrow))));
    return TRUE;
  }
  const int f = GetFirstLine();
  if (f < 0 || size_t(f) >= m_lineRects.size()) return CMidiScrView::OnSetCursor(pWnd, nHitTest, message);
  CPoint p;
  GetCursorPos(&p);
  ScreenToClient(&p);
  SetCursorById(UpdateHover(p));
  return TRUE;
}

// The order of the tests sets the priority: the zoom tool, then a border found by the last hover,
// then the rubber band or, in shuttle mode, scrubbing. The mouse is captured for each drag so that
// moves and the release arrive even outside the window.
void CMidiViewBase::OnLButtonDown(UINT nFlags, CPoint p) {
  m_ptAnchor = m_ptLast = p;
  const bool inData = p.x > m_leftStrip && p.y > m_topStrip;
  if (IsZoomTool()) {
    // A zoom rectangle, or a click when it stays small.
    if (inData) {
      m_bFirstMove = m_bRubberBand = true;
      SetCapture();
    }
  } else if (m_nSizingLine >= 0 || m_nSizingColumn >= 0) {
    m_bFirstMove = m_bSizing = true;
    SetCapture();
  } else if (!m_bShuttle) {
    if (inData && m_timeType == MidiTimeType(1)) {
      m_bFirstMove = m_bRubberBand = true;
      SetCapture();
    }
  } else if (p.x > m_leftStrip) {
    // Scrubbing would take the playback from the jukebox's file.
    CMidi* midi = GetMidi();
    if (midi != nullptr && !IsJukeboxPlaying()) {
      if (!midi->IsShuttle()) {
        midi->StopPlayback();
        midi->StartShuttlePlayback();
      }
      if (auto* state = dynamic_cast<CMidiState*>(midi->GetState())) state->JumpToScoreTime(ScreenToLogic(p).x);
      m_bShuttleDrag = true;
      SetCapture();
    }
  }
  CMidiScrView::OnLButtonDown(nFlags, p);
  // Border drags get no timer, since they do not scroll the view. For the others the timer repeats
  // as fast as the system allows.
  if (IsDragging() && m_nSizingLine < 0 && m_nSizingColumn < 0) SetTimer(kDragTimer, 0, nullptr);
}

void CMidiViewBase::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kDragTimer) {
    CMidiScrView::OnTimer(nIDEvent);
    return;
  }
  CPoint p;
  GetCursorPos(&p);
  ScreenToClient(&p);
  const CSize d = GetScrollOutside(p);
  // A pointer held still outside the data area sends no mouse moves, so the timer supplies them to
  // keep the scrolling going. Inside the area nothing needs to be done.
  if (d.cx != 0 || d.cy != 0) OnMouseMove(0, p);
}

void CMidiViewBase::OnMouseMove(UINT nFlags, CPoint p) {
  if (m_pPart != nullptr) {
    auto* frame = dynamic_cast<CFrameWnd*>(GetParentFrame());
    if (frame != nullptr && frame->m_pStatusBarMac != nullptr) {
      const long t = std::max(0, ScreenToLogic(p).x);
      frame->m_pStatusBarMac->SetPaneText(kTimePane, m_pPart->GetStringForTime(t));
    }
  }
  if (!m_bSizing && !m_bRubberBand) {
    if (m_bShuttleDrag) {
      const CSize d = GetScrollOutside(p);
      if (d.cx != 0 || d.cy != 0) {
        SetScrollPosition(GetScrollPosition() + CPoint(d.cx, d.cy));
        Invalidate(TRUE);
        UpdateWindow();
      }
      // The point moves back by the scroll step, so it still means the place in the music it
      // pointed at before the scroll.
      p.x -= d.cx;
      p.y -= d.cy;
      CMidi* midi = GetMidi();
      if (midi != nullptr && midi->IsShuttle())
        if (auto* state = dynamic_cast<CMidiState*>(midi->GetState())) state->ShuttleTo(ScreenToLogic(p).x);
    }
    CMidiScrView::OnMouseMove(nFlags, p);
    return;
  }
  const CSize d = GetScrollOutside(p);
  CRect client;
  GetClientRect(&client);
  if (m_bRubberBand) {
    if (d.cx != 0 || d.cy != 0) {
      SetScrollPosition(GetScrollPosition() + CPoint(d.cx, d.cy));
      // The anchor is a client point, so it has to move against the scroll to stay on the same
      // spot of the music. The band thus grows by the part scrolled in.
      m_ptAnchor.x -= d.cx;
      m_ptAnchor.y -= d.cy;
      p.x -= d.cx;
      p.y -= d.cy;
    }
    CRect band(m_ptAnchor, p);
    band.NormalizeRect();
    m_rcBand = band;
  } else if (m_nSizingLine >= 0) {
    // The view does not scroll here. For a row border the guide is only held back by the step
    // computed for a pointer past the edge; the border of the top band follows the pointer
    // exactly. Columns work alike.
    if (m_nSizingLine > 0) p.y -= d.cy;
    m_nGuide = p.y;
  } else if (m_nSizingColumn >= 0) {
    if (m_nSizingColumn > 0) p.x -= d.cx;
    m_nGuide = p.x;
  }
  // The feedback is repainted, never drawn inverted.
  Invalidate(TRUE);
  m_bFirstMove = false;
  m_ptLast = p;
  CMidiScrView::OnMouseMove(nFlags, p);
}

// At most one kind of feedback is drawn: the rubber band first, then a derived view's frame, then
// the border guide. The null brush keeps the picture visible inside the band.
void CMidiViewBase::DrawDragFeedback(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  CPen pen(PS_SOLID, 0, 0x808080);
  CPen* old = dc->SelectObject(&pen);
  if (m_bRubberBand && !m_rcBand.IsRectNull()) {
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    dc->Rectangle(&m_rcBand);
    dc->SelectObject(oldBrush);
  } else if (!m_rcDragFrame.IsRectEmpty()) {
    CRect frame(m_rcDragFrame);
    dc->Mac_DragRect(&frame);
  } else if (m_bSizing && m_nGuide >= 0) {
    if (m_nSizingLine >= 0) {
      dc->MoveTo(0, m_nGuide);
      dc->LineTo(client.right, m_nGuide);
    } else {
      dc->MoveTo(m_nGuide, 0);
      dc->LineTo(m_nGuide, client.bottom);
    }
  }
  // The old pen must be selected back before the local one is destroyed at the end of the method.
  dc->SelectObject(old);
}

void CMidiViewBase::DrawInvertedFrame(const CRect& oldFrame, CRect newFrame, const CRect& clip, CSize scroll) {
  if (scroll.cx != 0 || scroll.cy != 0) {
    const CPoint before = GetScrollPosition();
    SetScrollPosition(before + CPoint(scroll.cx, scroll.cy));
    // The frame moves with the picture by what the view actually scrolled.
    const CSize moved = GetScrollPosition() - before;
    // If a step of 10 moves the view by only 4 because the end is reached, the frame is shifted by
    // 4.
    newFrame.OffsetRect(-moved.cx, -moved.cy);
    Invalidate(TRUE);
  } else {
    CRect dirty(oldFrame);
    // The frame last shown is added to the caller's old one, so it is erased even if the caller
    // names another area.
    dirty.UnionRect(&dirty, &m_rcDragFrame);
    dirty.UnionRect(&dirty, &newFrame);
    dirty.InflateRect(2, 2);
    InvalidateRect(&dirty, TRUE);
  }
  CRect shown;
  m_rcDragClip = clip;
  if (!newFrame.IsRectEmpty()) shown.IntersectRect(&newFrame, &clip);
  m_rcDragFrame = shown.IsRectEmpty() ? CRect(0, 0, 0, 0) : shown;
}

void CMidiViewBase::DrawInvertedZoomedFrame(const CRect& oldLogic, const CRect& newLogic, CSize scroll) {
  // The conversion uses the scroll position before the step; DrawInvertedFrame then shifts the new
  // frame by what was scrolled. A new rectangle that comes out empty removes the frame.
  const CRect oldFrame = oldLogic.IsRectEmpty() ? CRect(0, 0, 0, 0) : LogicToScreen(oldLogic);
  DrawInvertedFrame(oldFrame, LogicToScreen(newLogic), GetDataRect(), scroll);
}

// m_bShuttleDrag is not reset here; OnLButtonUp clears it in its own branch. A derived view's
// dragged frame also stays until an empty one is given.
void CMidiViewBase::EndDrag() {
  KillTimer(kDragTimer);
  m_bRubberBand = m_bSizing = false;
  m_rcBand = CRect(0, 0, 0, 0);
  m_nGuide = -1;
  if (GetCapture() == this) ReleaseCapture();
}

// The release decides what the drag was: a border resize, a band, a zoom click, the end of
// scrubbing or a plain click. The flags must last until that is done, so EndDrag comes near the
// end.
void CMidiViewBase::OnLButtonUp(UINT nFlags, CPoint p) {
  KillTimer(kDragTimer);
  const int f = GetFirstLine();
  const double savedX = m_dXZoom, savedY = m_dYZoom;
  CRect r(m_ptAnchor, m_ptLast);
  r.NormalizeRect();
  const bool sizingValid = m_bSizing && f >= 0 && size_t(f) < m_lineRects.size();
  const bool zoomTool = IsZoomTool();
  // A band that never grew is a click; with the zoom tool so is one of 5
  // pixels or less either way.
  const bool band = m_bRubberBand && (zoomTool ? r.Width() > 5 && r.Height() > 5 : r.Width() > 0 || r.Height() > 0);
  if (sizingValid || band) {
    const CPoint delta(p.x - m_ptAnchor.x, p.y - m_ptAnchor.y);
    if (m_bRubberBand && zoomTool) {
      ZoomToRect(r);
    } else if (m_bRubberBand) {
      if (m_timeType == MidiTimeType(1)) {
        SelectRect(r);
        if (CDocument* document = GetDocument()) document->UpdateAllViews(nullptr, kHintSelection, nullptr);
      }
    } else if (m_nSizingLine == 0) {
      SetTopMargin(m_topStrip + delta.y);
      Invalidate(TRUE);
      // A margin changes no zoom, so clearing the flag skips the Zoom call below.
      m_bSizing = false;
    } else if (m_nSizingLine > 0) {
      const int line = f + m_nSizingLine - 1;
      // The distance is in pixels and line heights are in line units: 20 pixels at a y zoom of
      // 0.25 add 80 units.
      SetLineHeight(line, GetLineHeight(line) + TruncMouse(delta.y / m_dYZoom));
    } else if (m_nSizingColumn == 0) {
      SetLeftMargin(m_leftStrip + delta.x);
      Invalidate(TRUE);
      m_bSizing = false;
    } else if (m_nSizingColumn > 0) {
      auto it = m_lineRects[size_t(f)].begin();
      int k = 1;
      while (it != m_lineRects[size_t(f)].end() && k < m_nSizingColumn) ++it, ++k;
      if (it != m_lineRects[size_t(f)].end()) {
        // The bar end moves to the drop point: the zoom is the dropped
        // width over the end of the bar in ticks.
        const long end = it->right;
        // For example, a bar ending at tick 1920 with a zoom of 0.25 ends at pixel 480; dropped 96
        // pixels further right, it gives 576 / 1920 = 0.3. All bars before it widen in proportion.
        if (end > 0) m_dXZoom = (TruncMouse(it->right * m_dXZoom) + delta.x) / double(end);
      }
    }
    if (m_bSizing) {
      const double x = m_dXZoom, y = m_dYZoom;
      // The branches above leave their result in the zoom members. The old values are put back
      // first, so that Zoom itself makes the change from old to new.
      m_dXZoom = savedX;
      m_dYZoom = savedY;
      Zoom(x, y);
    }
  } else if (zoomTool) {
    ZoomByClick(p, 1.5);
  } else if (m_bShuttleDrag) {
    CMidi* midi = GetMidi();
    if (midi != nullptr && midi->IsShuttle()) {
      auto* state = dynamic_cast<CMidiState*>(midi->GetState());
      // The scrubbed time is read before playback stops and handed back afterwards.
      const long t = state != nullptr ? state->GetCurrentScoreTime() : 0;
      midi->StopPlayback();
      if (state != nullptr) state->JumpToScoreTime(t);
    }
    m_bShuttleDrag = false;
  } else {
    SetEditMark(ScreenToLogic(p).x);
    if (CMidi* midi = GetMidi()) midi->UnselectAll(true);
    if (CDocument* document = GetDocument()) document->UpdateAllViews(nullptr, kHintSelection, nullptr);
  }
  EndDrag();
  Invalidate(TRUE);
  CMidiScrView::OnLButtonUp(nFlags, p);
}

void CMidiViewBase::OnRButtonUp(UINT nFlags, CPoint point) {
  if (IsZoomTool()) {
    // The factor is the reciprocal of the left click's, so a click of each kind cancels out: 0.3
    // becomes 0.45 and then 0.3 again, within the zoom limits.
    ZoomByClick(point, 1.0 / 1.5);
    return;
  }
  CMidiScrView::OnRButtonUp(nFlags, point);
}

// The comparison is done in zoomed pixels, so the band is only shifted by margins and scroll, not
// divided by the zoom. Nothing is unselected here before the hits are selected.
void CMidiViewBase::SelectRect(const CRect& screen) {
  const CPoint s = GetScrollPosition();
  CRect r(screen);
  r.OffsetRect(-m_leftStrip + s.x, -m_topStrip + s.y);
  long earliest = -1;
  const int f = GetFirstLine();
  for (int line = std::max(f, 0); line < GetLineCount() && size_t(line) < m_lineRects.size(); ++line) {
    Line& bars = m_lineRects[size_t(line)];
    if (bars.empty()) continue;
    const CRect z = bars.front().GetZoomedRect(m_dXZoom, m_dYZoom);
    // The lines run from top to bottom, so the first one below the band ends the search.
    if (z.top > r.bottom) break;
    if (r.top > z.bottom) continue;
    for (CMidiMeasureRect& bar : bars)
      for (CMidiRect* rect : bar.m_rects) {
        if (rect->m_pEvent == nullptr) continue;
        const CRect t = ZoomRect(rect->GetTiedLogicRect(), m_dXZoom, m_dYZoom);
        // A rectangle that merely touches the band counts as hit.
        if (t.right < r.left || t.left > r.right || t.bottom < r.top || t.top > r.bottom) continue;
        rect->m_pEvent->Select();
        const long at = rect->m_pEvent->GetAbsTime(m_timeType);
        if (earliest < 0 || at < earliest) earliest = at;
      }
  }
  // The edit mark goes to the earliest event selected, or to the left edge of the band when it
  // caught none; -1 stands for none.
  SetEditMark(earliest >= 0 ? earliest : ScreenToLogic(CPoint(screen.left, screen.top)).x);
}

void CMidiViewBase::OnLButtonDblClk(UINT nFlags, CPoint p) {
  if (IsZoomTool() || IsDragging()) return;
  const int L = m_leftStrip, T = m_topStrip;
  // The corner box above the track names opens the file settings.
  if (p.y < T && p.x < L) {
    OnFileSettings();
    return;
  }
  // A program-change marker is hit in the top band, every other rectangle
  // below it.
  const bool placeFits = dynamic_cast<CMidiPChRect*>(m_pHotRect) != nullptr ? p.y <= T : p.y > T;
  if (p.x > L && m_timeType == MidiTimeType(1) && m_pHotRect != nullptr && m_pHotRect->m_pEvent != nullptr &&
      placeFits) {
    CMidiTrack* track = m_pHotRect->m_pEvent->GetTrack();
    if (track != nullptr && track->IsEditable()) {
      // A double click opens no operation of its own.
      EditEvent(m_pHotRect->m_pEvent, this, nullptr, true);
      return;
    }
  }
  // A bar's number in the top band opens the bar dialog.
  if (p.y < T && p.x > L) {
    // GetSystemForXPos wants zoomed pixels from the start of the music, hence the scroll position
    // added and the left margin taken off. A double click on a marker whose track can't be edited
    // also ends up here.
    if (CMidiSystem* bar = GetSystemForXPos(p.x + GetScrollPosition().x - L)) {
      EditSystem(bar);
      return;
    }
  }
  CMidiScrView::OnLButtonDblClk(nFlags, p);
}
