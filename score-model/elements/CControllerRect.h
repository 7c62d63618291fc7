// CControllerRect: what the two graphic-controller rectangles share, the
// pooled records of the tempo curve (CTempoControllerRect) and of the
// velocity bars (CVelocityControllerRect) that a laid-out staff builds over
// its symbols: a rectangle (x in layout units from the start of the staff's
// measure area, top and bottom as pitchEx), the staff, the chunk the
// controller point belongs to, the pool and index, the point's x and two
// values the controllers keep with it.
//
// Unlike a chunk rectangle, a controller rectangle is not recorded by its
// chunk: the staff alone lists it, and detaches it before giving it back to
// the pool.
#pragma once

#include <algorithm>

#include "framework/foundation/CRect.h"
#include "score-model/elements/CRectManager.h"

class CChunk;
class ILaidOutStaff;

template <class T>
class CControllerRect {
 public:
  CControllerRect() : m_rect(0, 0, 0, 0) {}
  CControllerRect(int left, int top, int right, int bottom, int x) : m_rect(left, top, right, bottom), m_nX(x) {}

  // Called by the pool when it hands the index out: no staff, no chunk, the
  // two values cleared.
  void Initialize(CRectManager<T>* pool, int index) {
    m_pStaff = nullptr;
    m_pChunk = nullptr;
    m_pPool = pool;
    m_nIndex = index;
    m_nValue1 = 0;
    m_nValue2 = 0;
  }
  // Stores the rectangle from two corners (smaller values first), the
  // point's x and the chunk; the chunk is not told.
  void Set(CChunk* chunk, int x1, int y1, int x2, int y2, int x) {
    m_rect = CRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    m_nX = x;
    m_pChunk = chunk;
  }
  void SetChunk(CChunk* chunk) { m_pChunk = chunk; }
  void SetStaff(ILaidOutStaff* staff) { m_pStaff = staff; }
  // Called by the pool when the index goes back: the item is marked free.
  void Free() { m_pPool = nullptr; }

  const CRect& GetRect() const { return m_rect; }
  ILaidOutStaff* GetStaff() const { return m_pStaff; }
  CChunk* GetChunk() const { return m_pChunk; }
  CRectManager<T>* GetPool() const { return m_pPool; }
  int GetIndex() const { return m_nIndex; }
  int GetX() const { return m_nX; }
  int GetValue1() const { return m_nValue1; }
  int GetValue2() const { return m_nValue2; }
  void SetValue1(int value) { m_nValue1 = value; }
  void SetValue2(int value) { m_nValue2 = value; }

 private:
  CRect m_rect;                       // left, top, right, bottom
  ILaidOutStaff* m_pStaff = nullptr;  // the staff whose list holds the index
  CChunk* m_pChunk = nullptr;         // the controller point's symbol; not owned
  CRectManager<T>* m_pPool = nullptr;  // the owning pool; null while the item is free
  int m_nIndex = -1;
  int m_nX = 0;  // the horizontal position of the controller point
  int m_nValue1 = 0;
  int m_nValue2 = 0;
};
