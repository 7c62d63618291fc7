// CImgSelection: the rubber-band rectangle of the image editor and the page
// dialogs, with its grab zones (inside, edges, corners) and the drag that
// moves or resizes it. Coordinates are its user's (view coordinates).
#pragma once

#include "framework/foundation/CPoint.h"
#include "framework/foundation/CRect.h"
#include "framework/foundation/WinTypes.h"

class CDC;
class CWnd;

class CImgSelection {
 public:
  // What a drag changes (the hit mode).
  enum HitMode {
    kNone = 0,
    kInside = 1,
    kLeft = 2,
    kRight = 3,
    kTop = 4,
    kBottom = 5,
    kTopLeft = 6,
    kBottomRight = 7,
    kTopRight = 8,
    kBottomLeft = 9
  };
  // The grab zone reaches this far outside and inside the rectangle's edges.
  static constexpr int kGrab = 4;

  CImgSelection() = default;
  explicit CImgSelection(const RECT& rect) : m_rect(rect) {}

  // The hit mode of the drag under way, else the zone of the point: 0 outside
  // the grab zone or for an empty rectangle.
  int DetermineMode(CPoint p) const;
  // Starts a drag: mode 0 collapses the rectangle to p and resizes it from
  // its bottom-right corner; another mode is the drag's hit mode. The window
  // (when given) captures the mouse. Returns the hit mode.
  int Begin(CPoint p, CWnd* window, int mode, DWORD flag);
  // Moves the rectangle or its edge by the drag's hit mode.
  void Update(CPoint p);
  // Ends the drag and releases the mouse. With normalise the rectangle is
  // normalised; an empty one collapses to its top-left corner and gives
  // FALSE.
  BOOL End(int normalise);

  // A line from the rectangle's top-left to its bottom-right corner.
  void DrawLine(CDC* dc, int width, COLORREF colour, int penMode);
  // The rectangle's outline, only the edges lying in clip (grown by 1) when
  // one is given; with resetOrigin drawn with the viewport origin at 0, 0.
  void DrawBox(CDC* dc, const RECT* clip, bool resetOrigin);
  void DrawThickBox(CDC*, const RECT*) {}
  // The rectangle (within clip grown by 1) filled with the colour.
  void DrawBlock(CDC* dc, COLORREF colour, int invert, const RECT* clip);

  CRect m_rect{0, 0, 0, 0};
  CPoint m_last{0, 0};
  int m_nHitMode = kNone;
  DWORD m_dwFlag = 0;
};
