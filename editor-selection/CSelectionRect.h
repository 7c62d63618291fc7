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

 private:
  CPointEx m_selBegin;
  CPointEx m_selEnd;
  CPointEx m_prevSelEnd;
};
