/*
 * Paints a ruler strip for a scrolled, zoomed page and lets its markers be dragged along it.
 * Markers are stored in unzoomed units from the page origin; Base and Zoom turn them into pixels
 * for Draw, and OnLMouseButton and MouseMove apply the inverse to the mouse. Draw works from back
 * to front: strip, page field, unit marks, markers, then the corner square over whatever scrolled
 * beneath it. A drag runs from OnLMouseButton through MouseMove to OnLButtonUp, joined by
 * m_nDragID, where 0 means that nothing is dragged.
 */
#include "editing/CQZRuler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "editing/CScrollZoomView.h"
#include "framework/drawing/CBrush.h"
#include "framework/drawing/CDC.h"
#include "framework/drawing/CFont.h"
#include "framework/drawing/CPen.h"
#include "framework/foundation/Win32Memory.h"
#include "services/CGProperties.h"

namespace {

// System colours: button face, light and shadow.
const int kColourFace = 15, kColourLight = 22, kColourShadow = 16;

}  // namespace

void CQZRuler::AddPosition(int pos, UINT id, bool topLeft, bool tab) {
  AddPosition(pos, id, topLeft, tab, kFill, kDark, kLight);
}

// Identifiers are not checked for duplicates: markers sharing one move together in MouseMove, and
// OnLButtonUp reports the one added last. A marker with identifier 0 is drawn but cannot be
// dragged, since 0 stands for no drag.
void CQZRuler::AddPosition(int pos, UINT id, bool topLeft, bool tab, COLORREF fill, COLORREF dark,
                           COLORREF light) {
  CQZRulerPos p;
  p.m_bTopLeft = topLeft;
  p.m_bTab = tab;
  p.m_crFill = fill;
  p.m_crDark = dark;
  p.m_crLight = light;
  p.m_nID = id;
  p.m_nPos = std::max(pos, 0);
  m_positions.push_back(p);
}

// Falls back to 100 without a view or with a zoom that is not positive, so the divisions by it in
// the mouse methods stay defined.
double CQZRuler::Zoom() const { return m_pView != nullptr && m_pView->GetZoom() > 0 ? m_pView->GetZoom() : 100.0; }

// With the page origin at 40 and the view scrolled by 100 the result is -60: the page then starts
// 60 pixels before the end of the corner square.
int CQZRuler::Base() const {
  if (m_pView == nullptr) return 0;
  const CPoint origin = m_pView->GetCurrentPageOrigin(true);
  const CPoint scroll = m_pView->GetScrollPosition();
  return m_bVertical ? origin.y - scroll.y : origin.x - scroll.x;
}

int CQZRuler::PageLength() const {
  if (m_pView == nullptr) return 0;
  const CSize size = m_pView->GetCurrentPageDimension();
  return int((m_bVertical ? size.cy : size.cx) * Zoom() / 100.0);
}

int CQZRuler::ClientLength() const {
  if (m_pView == nullptr) return 0;
  CRect client;
  m_pView->GetClientRect(&client);
  return m_bVertical ? client.Height() : client.Width();
}

void CQZRuler::Draw(CDC* dc) {
  if (dc == nullptr || m_pView == nullptr) return;
  const int length = ClientLength();
  const COLORREF face = GetSysColor(kColourFace), light = GetSysColor(kColourLight),
                 shadow = GetSysColor(kColourShadow);
  // The strip, its lit outer edge and its shaded inner edge.
  if (m_bVertical)
    dc->FillSolidRect(0, 0, kStrip, length, face);
  else
    dc->FillSolidRect(0, 0, length, kStrip, face);
  CPen lightPen(PS_SOLID, 1, light), shadowPen(PS_SOLID, 1, shadow), black(PS_SOLID, 1, RGB(0, 0, 0));
  // The pen and brush found here are selected back at the end, because the local ones are
  // destroyed on return and must not still be selected in the context.
  CPen* oldPen = dc->SelectObject(&lightPen);
  dc->MoveTo(0, 0);
  m_bVertical ? dc->LineTo(0, length) : dc->LineTo(length, 0);
  dc->SelectObject(&shadowPen);
  dc->MoveTo(m_bVertical ? kStrip - 1 : 0, m_bVertical ? 0 : kStrip - 1);
  m_bVertical ? dc->LineTo(kStrip - 1, length) : dc->LineTo(length, kStrip - 1);
  // Past the corner square: the page field, the unit marks, the markers.
  const CPoint oldOrigin = dc->SetViewportOrg(m_bVertical ? 0 : kStrip, m_bVertical ? kStrip : 0);
  const int base = Base(), page = PageLength();
  CBrush white(RGB(255, 255, 255));
  CBrush* oldBrush = dc->SelectObject(&white);
  dc->SelectObject(&black);
  if (m_bVertical)
    dc->Rectangle(3, base, 17, base + page);
  else
    dc->Rectangle(base, 3, base + page, 17);
  // DrawMeasure adds start and end to get its limit, so passing -scroll and length + scroll makes
  // that limit the client length.
  const int scroll = m_bVertical ? m_pView->GetScrollPosition().y : m_pView->GetScrollPosition().x;
  if (m_bVertical)
    DrawVMeasure(dc, -scroll, length + scroll);
  else
    DrawHMeasure(dc, -scroll, length + scroll);
  for (const CQZRulerPos& marker : m_positions) {
    const int c = base + int(marker.m_nPos * Zoom() / 100.0);
    if (!m_bVertical)
      marker.m_bTopLeft ? DrawPosTop(dc, marker, c) : DrawPosBottom(dc, marker, c);
    else if (marker.m_bTab)
      marker.m_bTopLeft ? DrawPosLeftTab(dc, c) : DrawPosRightTab(dc, c);
    else
      marker.m_bTopLeft ? DrawPosLeft(dc, marker, c) : DrawPosRight(dc, marker, c);
  }
  // The corner is painted last and from the old origin: a page field or marker with a negative
  // coordinate reaches into it and is covered here.
  dc->SetViewportOrg(oldOrigin);
  // The corner square.
  CBrush faceBrush(face);
  dc->SelectObject(&faceBrush);
  dc->SelectObject(&lightPen);
  dc->Rectangle(0, 0, kStrip, kStrip);
  dc->SelectObject(&shadowPen);
  dc->MoveTo(18, 0);
  dc->LineTo(18, 18);
  dc->LineTo(0, 18);
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
}

void CQZRuler::DrawHMeasure(CDC* dc, int start, int end) { DrawMeasure(dc, start, end); }

void CQZRuler::DrawVMeasure(CDC* dc, int start, int end) { DrawMeasure(dc, start, end); }

// Numbered unit marks from the page's origin, a label at least 30 pixels
// from the next; half and quarter ticks when every unit is labelled. The
// vertical ruler writes its numbers turned by a quarter turn.
void CQZRuler::DrawMeasure(CDC* dc, int start, int end) {
  const double unit = m_pView->GetUnitSizeInQzdiu();
  // Written as a negation so that a NaN is turned away too, along with zero and tiny units that
  // would make the divisions below useless.
  if (!(unit > 0.5)) return;
  // With a unit of 20 pixels, 30 / 20 rounds up to 2 and every second unit is labelled; with 40
  // pixels k is 1 and the finer ticks are drawn as well.
  const int k = std::max(1, int(std::ceil(30.0 / unit)));
  const double step = k * unit;
  const CPoint o = m_pView->GetCurrentPageOrigin(true);
  const int origin = m_bVertical ? o.y : o.x;
  // The remainder of origin by unit puts the first mark near the strip's start, in step with the
  // page origin. Unscrolled, with origin 100 and unit 40, it is 20, and the marks at 20, 60, 100
  // and 140 are labelled 2, 1, 0 and 1.
  const int first = int(start + (origin - std::trunc(origin / unit) * unit));
  CFont font;
  // The angles are in tenths of a degree, so 900 is the quarter turn.
  font.CreateFont(-10, 0, m_bVertical ? 900 : 0, m_bVertical ? 900 : 0, 400, 0, 0, 0, 1, 0, 0, 0, 0x20, "Arial");
  CFont* oldFont = dc->SelectObject(&font);
  const UINT oldAlign = dc->SetTextAlign(TA_CENTER | TA_BASELINE);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColour = dc->SetTextColor(RGB(0, 0, 0));
  const int unitPixels = std::max(1, int(unit));
  // At most a few thousand labels, whatever the zoom and scroll say.
  int n = 0;
  for (double p = first; p < start + end + step / 2 && n < 4096; p += step, ++n) {
    char label[16];
    std::snprintf(label, sizeof label, "%i", std::abs(int(p) - start - origin) / unitPixels);
    if (m_bVertical)
      dc->TextOut(13, int(p), label, int(std::strlen(label)));
    else
      dc->TextOut(int(p), 13, label, int(std::strlen(label)));
  }
  if (k == 1) {
    auto tick = [&](double p, int from, int to) {
      const int c = int(p);
      dc->MoveTo(m_bVertical ? from : c, m_bVertical ? c : from);
      m_bVertical ? dc->LineTo(to, c) : dc->LineTo(c, to);
    };
    n = 0;
    // Starts half a step before the first label so that the gap in front of it gets its tick too.
    // With first 20 and step 40 the half ticks fall at 0, 40 and 80, the quarter ticks at 10, 30,
    // 50 and 70.
    for (double p = first - step / 2; p < start + end && n < 4096; p += step, ++n) tick(p, 8, 12);
    n = 0;
    for (double p = first - step / 4; p < start + end && n < 4096; p += step, ++n) {
      tick(p, 9, 11);
      tick(p + step / 2, 9, 11);
    }
  }
  dc->SetTextColor(oldColour);
  dc->SetBkMode(oldMode);
  dc->SetTextAlign(oldAlign);
  dc->SelectObject(oldFont);
}

void CQZRuler::DrawPosTop(CDC* dc, const CQZRulerPos& m, int c) { DrawPointer(dc, m, c, true); }
void CQZRuler::DrawPosBottom(CDC* dc, const CQZRulerPos& m, int c) { DrawPointer(dc, m, c, false); }
void CQZRuler::DrawPosLeft(CDC* dc, const CQZRulerPos& m, int c) { DrawPointer(dc, m, c, true); }
void CQZRuler::DrawPosRight(CDC* dc, const CQZRulerPos& m, int c) { DrawPointer(dc, m, c, false); }

void CQZRuler::DrawPosLeftTab(CDC* dc, int c) { DrawTab(dc, c, true); }
void CQZRuler::DrawPosRightTab(CDC* dc, int c) { DrawTab(dc, c, false); }

void CQZRuler::DrawTab(CDC* dc, int c, bool left) {
  CPen black(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* oldPen = dc->SelectObject(&black);
  CBrush face(GetSysColor(kColourFace));
  CBrush* oldBrush = dc->SelectObject(&face);
  if (left) {
    dc->Rectangle(2, c - 5, 4, c + 5);
    dc->Rectangle(2, c - 1, 7, c + 1);
  } else {
    dc->Rectangle(16, c - 5, 18, c + 5);
    dc->Rectangle(13, c - 1, 18, c + 1);
  }
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
}

// A pointer at c along the ruler in the top (left) or bottom (right) half.
void CQZRuler::DrawPointer(CDC* dc, const CQZRulerPos& m, int c, bool top) {
  CPen black(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* oldPen = dc->SelectObject(&black);
  // The pentagon, tip first, along and across the ruler.
  POINT pts[5];
  auto at = [&](int along, int across) { return m_bVertical ? POINT{across, along} : POINT{along, across}; };
  // The two halves mirror each other across the 20-pixel strip: tips meet at 9 and 10, and 2 and
  // 17 are the outer edges. OnLMouseButton splits the halves at the same place.
  const int tip = top ? 9 : 10, shoulder = top ? 4 : 15, edge = top ? 2 : 17;
  pts[0] = at(c, tip);
  pts[1] = at(c - 5, shoulder);
  pts[2] = at(c - 5, edge);
  pts[3] = at(c + 5, edge);
  pts[4] = at(c + 5, shoulder);
  CBrush fill(m.m_crFill);
  CBrush* oldBrush = dc->SelectObject(&fill);
  dc->Polygon(pts, 5);
  // The bevel: the outline one pixel inward, lit on the side towards the
  // light (top and left), shaded on the rest.
  POINT in[5];
  // Across the ruler, inward points towards the tip for the edge and away from it for the tip. In
  // the top half this gives 8 for the tip and 3 for both shoulder and edge.
  const int inward = top ? 1 : -1;
  in[0] = at(c, tip - inward);
  in[1] = at(c - 4, shoulder - inward);
  in[2] = at(c - 4, edge + inward);
  in[3] = at(c + 4, edge + inward);
  in[4] = at(c + 4, shoulder - inward);
  CPen lit(PS_SOLID, 1, m.m_crLight), dark(PS_SOLID, 1, m.m_crDark);
  for (int i = 0; i < 5; ++i) {
    const POINT a = in[i], b = in[(i + 1) % 5];
    // Edges running up or left from the tip side face the light.
    const bool towardsLight = top ? (i == 1 || i == 2) : (i == 0);
    dc->SelectObject(towardsLight ? &lit : &dark);
    dc->MoveTo(a.x, a.y);
    dc->LineTo(b.x, b.y);
  }
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
}

void CQZRuler::OnLMouseButton(int x, int y) {
  m_nDragID = 0;
  const bool topLeft = m_bVertical ? x <= 9 : y <= 9;
  const int coord = m_bVertical ? y - kStrip : x - kStrip;
  const int base = Base();
  const double zoom = Zoom();
  const int p = int((coord - base) * 100 / zoom);
  // Five pixels expressed in marker units, which shrink as the zoom grows: 5 at 100 percent, about
  // 2 at 200. The comparison below is strict, so at 100 percent a marker up to 4 units away is
  // hit. Later hits overwrite earlier ones, which favours the marker added last.
  const int tolerance = int((coord + 5 - base) * 100 / zoom) - p;
  for (const CQZRulerPos& m : m_positions)
    if (m.m_bTopLeft == topLeft && std::abs(m.m_nPos - p) < tolerance) m_nDragID = m.m_nID;
}

void CQZRuler::MouseMove(int coord) {
  if (m_nDragID == 0 || m_pView == nullptr) return;
  const CPoint origin = m_pView->GetCurrentPageOrigin(true);
  const CPoint scroll = m_pView->GetScrollPosition();
  const int along = m_bVertical ? coord - kStrip + scroll.y - origin.y : coord - kStrip + scroll.x - origin.x;
  // At zoom 200 a mouse 200 pixels past the page origin gives position 100. Dragging before the
  // origin stops at 0, which keeps positions from going negative.
  const int pos = std::max(0, int(along * 100 / Zoom()));
  for (CQZRulerPos& m : m_positions)
    if (m.m_nID == m_nDragID) m.m_nPos = pos;
}

bool CQZRuler::OnLButtonUp(UINT* id, int* pos) {
  const UINT dragged = m_nDragID;
  // Cleared before anything else, so the drag is over even if the marker was removed meanwhile and
  // false is returned.
  m_nDragID = 0;
  if (dragged == 0) return false;
  // The last marker of the identifier is the one reported.
  for (auto m = m_positions.rbegin(); m != m_positions.rend(); ++m)
    if (m->m_nID == dragged) {
      if (id) *id = m->m_nID;
      if (pos) *pos = m->m_nPos;
      return true;
    }
  return false;
}
