/*
 * Derives a downward triangle from left, top and bottom, the half width being half the height,
 * once for painting and again for bounds and hit tests, so a change of shape has to be made in
 * each method.
 */
#include "midi-ui/CMidiPChRect.h"

#include <cstdlib>

#include "framework/drawing/CBrush.h"
#include "framework/drawing/CDC.h"
#include "framework/drawing/CPen.h"
#include "midi/model/CMidiTrackEvent.h"

// Works relative to the owner: unlike GetZoomedLogicRect, it adds no owner offset.
void CMidiPChRect::Draw(CDC* dc, double xz, double yz, int) {
  const int y0 = static_cast<int>(top * yz), y1 = static_cast<int>(bottom * yz);
  const int x = static_cast<int>(left * xz), half = (y1 - y0) / 2;
  const bool hot = m_nSelected > 0 || (m_pEvent != nullptr && m_pEvent->IsHighlighted());
  CBrush brush(hot ? m_crSelected : m_crFill);
  CBrush* oldBrush = dc->SelectObject(&brush);
  CPen pen(PS_SOLID, 2, m_crFrame);
  CPen* oldPen = m_pEvent != nullptr && m_pEvent->IsSelected() ? dc->SelectObject(&pen) : nullptr;
  const POINT corners[3] = {{x - half, y0}, {x, y1}, {x + half, y0}};
  dc->Polygon(corners, 3);
  // Brush and pen are locals, so dc gets its old objects back before they are destroyed.
  if (oldPen != nullptr) dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

CRect CMidiPChRect::GetZoomedLogicRect(double xz, double yz) const {
  const int x = static_cast<int>(left * xz);
  const int half = static_cast<int>((bottom - top) * yz) / 2;
  CRect r(x - half, static_cast<int>(top * yz), x + half, static_cast<int>(bottom * yz));
  r.OffsetRect(OwnerX(xz), OwnerY(yz));
  return r;
}

bool CMidiPChRect::PtInTriangle(int x, int y, double xz, double yz) const {
  x -= OwnerX(xz);
  y -= OwnerY(yz);
  const int cx = static_cast<int>(xz * left);
  const int half = static_cast<int>((bottom - top) * yz) / 2;
  // The lower limit rises two units for each unit off centre: with left 100, top 4, bottom 20 and
  // zoom 1, x = 103 allows y up to 14, and x = 108 only y = 4.
  return cx - half <= x && x <= cx + half && y >= static_cast<int>(top * yz) &&
         y <= static_cast<int>(yz * bottom) - 2 * std::abs(cx - x);
}

bool CMidiPChRect::PtInTriangle(int x, int y) const {
  if (m_pOwner != nullptr) {
    x -= m_pOwner->left;
    y -= m_pOwner->top;
  }
  const int half = (bottom - top) / 2;
  return left - half <= x && x <= left + half && y >= top && y <= bottom - 2 * std::abs(left - x);
}
