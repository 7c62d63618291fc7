// CScrollZoomView: a scrolling view with a zoom factor, kept within
// [kMinZoom, kMaxZoom]. Zoomed (view) coordinates are device units at the
// zoom; normal coordinates are zoom-independent (normal = zoomed x 100 /
// zoom, CPointEx). The percentage the user sees is the zoom times
// GetZoomFactor, which follows the application's unit and length
// preferences. Zooming in and out steps by the fourth root of 2 about the
// visible centre; a band zooms to fill the view, a click (a band too small)
// by the square root of 2 about the clicked point; commands 40270 to 40286
// choose preset percentages, fit the page width or the whole page, or the
// largest zoom. Every zoom ends by scrolling through OnHScroll2/OnVScroll2.
#pragma once

#include "editing/CScrView.h"
#include "editor-selection/CPointEx.h"

class CCmdUI;
class CSelectionRect;

class CScrollZoomView : public CScrView {
  DECLARE_DYNCREATE(CScrollZoomView)
  DECLARE_MESSAGE_MAP()

 public:
  static constexpr double kMinZoom = 0.2160763888888889;
  static constexpr double kMaxZoom = 14.11111111111111;
  static constexpr double kZoomStep = 1.189207115002721;  // 2^(1/4)
  static constexpr double kClickZoom = 1.4142135623730951;
  // The zoom commands: fourteen presets, fit width, fit page, largest.
  enum : UINT { kFirstZoomCommand = 40270, kZoom100 = 40279, kLastPresetCommand = 40283,
                kFitWidthCommand = 40284, kFitPageCommand = 40285, kLargestZoomCommand = 40286 };

  CScrollZoomView();

  double GetZoom() const { return m_zoom; }
  // Percent per zoom unit from preferences 48 (unit) and 49 (length); 0
  // for an unknown unit.
  static double GetZoomFactor();
  double GetEffectiveZoom() const { return m_zoom * GetZoomFactor(); }
  // The percentage of a preset command (40270 ... 40283), else 0.
  static int PresetPercent(UINT nID);

  // The normal point at the middle of the client area (less the strips when
  // asked).
  CPoint GetVisibleCentre(bool lessStrips) const;

  void ZoomIn() override;
  void ZoomOut() override;

  // ---- Virtual operations added here ----
  // One ruler unit in layout units at the current zoom: an inch (preference
  // 48 is 0) or a centimetre (1); 1.0 for any other unit.
  virtual double GetUnitSizeInQzdiu();
  virtual CSize GetCurrentPageDimension() { return CSize(0, 0); }
  virtual CPoint GetCurrentPageOrigin(bool) { return CPoint(0, 0); }
  // Stores the zoom within the bounds; overrides redraw and pass it on.
  virtual void Zoom(double zoom, CView* pSender, POINT* pPoint);
  // Zooms and scrolls so that the normal point is centred (mode 0) or its
  // page shows from the top (mode 1).
  virtual void ZoomScroll(double zoom, CPoint normalPoint, int mode, bool bothPanes);
  // Scrolls so that the zoomed point is centred, or with mode 2 becomes the
  // top-left corner.
  virtual void ZoomedScroll(CPoint zoomedPoint, int mode, bool bothPanes);
  virtual void ZoomToRect(CSelectionRect* band, int mode);
  virtual void ZoomToPoint(CPoint normalPoint, double factor);
  virtual void OnRangeZoom(UINT nID);
  virtual void OnUpdateRangeZoom(CCmdUI* pCmdUI);

 protected:
  double m_zoom;
};
