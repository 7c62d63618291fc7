// CStaffPropRect: a pooled staff-property handle, the marker a laid-out line
// shows beside each staff of its part in properties mode. It names the model
// staff, its laid-out staff in the line (null when the staff is hidden
// there) and the line; x and y place the handle relative to the line (x 0, y
// an offset from the line's first staff); the screen rectangle (drawing
// context units) is filled when the handle is drawn and is what a click is
// tested against.
#pragma once

#include "framework/foundation/CRect.h"
#include "score-model/elements/CRectManager.h"

class CQVFStaff;
class CQVFSystem;
class CStaff;

class CStaffPropRect {
 public:
  CStaffPropRect() : m_screenRect(0, 0, 0, 0) {}

  // Called by the pool when it hands the index out: the staff, laid-out
  // staff and line cleared.
  void Initialize(CRectManager<CStaffPropRect>* pool, int index) {
    m_pStaff = nullptr;
    m_pQVFStaff = nullptr;
    m_pLine = nullptr;
    m_pPool = pool;
    m_nIndex = index;
  }
  void Set(int x, int y, CStaff* staff, CQVFSystem* line, CQVFStaff* qvfStaff) {
    m_nX = x;
    m_nY = y;
    m_pStaff = staff;
    m_pLine = line;
    m_pQVFStaff = qvfStaff;
  }
  // Called by the pool when the index goes back: the item is marked free.
  void Free() { m_pPool = nullptr; }

  CStaff* GetStaff() const { return m_pStaff; }
  CQVFStaff* GetQVFStaff() const { return m_pQVFStaff; }
  CQVFSystem* GetLine() const { return m_pLine; }
  CRectManager<CStaffPropRect>* GetPool() const { return m_pPool; }
  int GetIndex() const { return m_nIndex; }
  int GetX() const { return m_nX; }
  int GetY() const { return m_nY; }
  const CRect& GetScreenRect() const { return m_screenRect; }
  void SetScreenRect(const CRect& rect) { m_screenRect = rect; }

 private:
  CStaff* m_pStaff = nullptr;        // the model staff
  CQVFStaff* m_pQVFStaff = nullptr;  // its laid-out staff in the line; null when hidden there
  CQVFSystem* m_pLine = nullptr;
  CRectManager<CStaffPropRect>* m_pPool = nullptr;  // the owning pool; null while the item is free
  int m_nIndex = -1;
  int m_nX = 0;
  int m_nY = 0;
  CRect m_screenRect;  // where the handle was drawn
};
