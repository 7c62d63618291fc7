// CSelectionRect: the rubber band the user drags in a score view: where the
// drag began and where it is now, each kept zoomed and normal (CPointEx).
#pragma once

#include "editor-selection/CPointEx.h"

class CSelectionRect {
 public:
  CSelectionRect() = default;
  virtual ~CSelectionRect() = default;

  // Starts a band of zero size at p.
  void SetSelBegin(const CPointEx& p) {
    m_selBegin = p;
    m_selEnd = p;
    m_prevSelEnd = p;
  }
  // Moves the band's end to p, keeping the end it replaces.
  void SetSelEnd(const CPointEx& p) {
    m_prevSelEnd = m_selEnd;
    m_selEnd = p;
  }
  CPointEx GetSelBegin() const { return m_selBegin; }
  CPointEx GetSelEnd() const { return m_selEnd; }
  // A band of more than 40 zoomed units in either direction zooms to
  // itself; a smaller one is taken as a click.
  bool IsBigEnoughToZoom() const {
    const int w = m_selEnd.m_zoomed.x - m_selBegin.m_zoomed.x;
    const int h = m_selEnd.m_zoomed.y - m_selBegin.m_zoomed.y;
    return (w > 40 || w < -40) || (h > 40 || h < -40);
  }

 private:
  CPointEx m_selBegin;
  CPointEx m_selEnd;
  CPointEx m_prevSelEnd;
};
