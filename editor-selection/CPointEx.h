// CPointEx: a point kept both zoomed (device units of the drawing context)
// and normal (layout units), converted with the context's zoom percentage z:
// normal = trunc(zoomed x 100 / z), zoomed = trunc(normal x z / 100).
#pragma once

#include "framework/foundation/CRect.h"

class CPointEx {
 public:
  CPointEx() : m_zoomed(0, 0), m_normal(0, 0) {}
  CPointEx(const CPoint& zoomed, double z) : m_zoomed(0, 0), m_normal(0, 0) { FromZoomed(zoomed, z); }

  void FromZoomed(const CPoint& zoomed, double z) {
    m_zoomed = zoomed;
    m_normal = CPoint(static_cast<int>(zoomed.x * 100 / z), static_cast<int>(zoomed.y * 100 / z));
  }
  void FromNormal(const CPoint& normal, double z) {
    m_normal = normal;
    m_zoomed = CPoint(static_cast<int>(normal.x * z / 100), static_cast<int>(normal.y * z / 100));
  }
  void MoveZoomed(CPoint delta, double z) { FromZoomed(CPoint(m_zoomed.x + delta.x, m_zoomed.y + delta.y), z); }
  void MoveNormal(CPoint delta, double z) { FromNormal(CPoint(m_normal.x + delta.x, m_normal.y + delta.y), z); }

  CPoint m_zoomed;  // device units
  CPoint m_normal;  // layout units
};
