// CQZRuler: one of the score view's two rulers, a 20-pixel strip along the
// top (horizontal) or the left (vertical) edge. It shows the current page's
// extent as a white field, numbered inch or centimetre marks measured from
// the page's origin, and the markers the editing controller places (page
// margins, system and staff positions). A marker's position is kept in
// unzoomed units from the page origin; its pixel along the ruler is
// (page origin - scroll) + position x zoom / 100, past the 20-pixel corner
// square. The ruler picks the marker under a click and moves it while the
// mouse drags; the view reads the released marker and applies it.
#pragma once

#include <vector>

#include "framework/foundation/WinTypes.h"

class CDC;
class CScrollZoomView;

struct CQZRulerPos {
  bool m_bTopLeft = false;  // top half (horizontal) or left half (vertical)
  bool m_bTab = false;      // vertical ruler: a tab mark in place of a pointer
  COLORREF m_crLight = 0, m_crDark = 0, m_crFill = 0;
  UINT m_nID = 0;
  int m_nPos = 0;  // never negative
};

class CQZRuler {
 public:
  static const int kStrip = 20;
  // The default marker colours: three greens.
  static const COLORREF kFill = 0xC400, kLight = 0xFF00, kDark = 0x8000;

  explicit CQZRuler(bool vertical) : m_bVertical(vertical) {}
  void Initialize(CScrollZoomView* view) { m_pView = view; }
  bool IsVertical() const { return m_bVertical; }

  void RemoveAll() { m_positions.clear(); m_nDragID = 0; }
  // A negative position is kept as 0.
  void AddPosition(int pos, UINT id, bool topLeft, bool tab);
  void AddPosition(int pos, UINT id, bool topLeft, bool tab, COLORREF fill, COLORREF dark, COLORREF light);
  const std::vector<CQZRulerPos>& Positions() const { return m_positions; }

  // Paints the whole strip into the view's device context (viewport origin
  // at the client's top left).
  void Draw(CDC* dc);
  // A left click at (x, y) in client coordinates: the last marker on the
  // clicked half within five pixels becomes the dragged one.
  void OnLMouseButton(int x, int y);
  bool IsDragging() const { return m_nDragID != 0; }
  UINT GetDragID() const { return m_nDragID; }
  // While dragging: every marker of the dragged identifier moves to the
  // client coordinate along the ruler.
  void MouseMove(int coord);
  // Ends the drag: the identifier and position of the last marker of the
  // dragged identifier, false when none was dragged.
  bool OnLButtonUp(UINT* id, int* pos);

 private:
  // Page origin less the scroll position along the ruler, the page's length
  // along it (zoomed), and the zoom.
  int Base() const;
  int PageLength() const;
  double Zoom() const;
  int ClientLength() const;
  // The unit marks and numbers of the horizontal and the vertical ruler,
  // from start up to the client length end.
  void DrawHMeasure(CDC* dc, int start, int end);
  void DrawVMeasure(CDC* dc, int start, int end);
  void DrawMeasure(CDC* dc, int start, int end);
  // The markers at c along the ruler: pointers in the top or bottom half of
  // the horizontal ruler, in the left or right half of the vertical one,
  // and the vertical ruler's tab marks.
  void DrawPosTop(CDC* dc, const CQZRulerPos& marker, int c);
  void DrawPosBottom(CDC* dc, const CQZRulerPos& marker, int c);
  void DrawPosLeft(CDC* dc, const CQZRulerPos& marker, int c);
  void DrawPosRight(CDC* dc, const CQZRulerPos& marker, int c);
  void DrawPosLeftTab(CDC* dc, int c);
  void DrawPosRightTab(CDC* dc, int c);
  void DrawPointer(CDC* dc, const CQZRulerPos& marker, int c, bool topLeft);
  void DrawTab(CDC* dc, int c, bool left);

  CScrollZoomView* m_pView = nullptr;
  std::vector<CQZRulerPos> m_positions;
  bool m_bVertical;
  UINT m_nDragID = 0;
};
