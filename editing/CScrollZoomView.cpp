// CScrollZoomView: the zoom factor, zooming about points and bands, the zoom
// commands and their check marks.
#include "editing/CScrollZoomView.h"

#include <algorithm>
#include <cmath>

#include "editor-selection/CSelectionRect.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CScrollBar.h"
#include "services/CGProperties.h"

IMPLEMENT_DYNCREATE(CScrollZoomView, CScrView)

namespace {

const UINT IDP_MEASURE_UNIT = 48;
const UINT IDP_ZOOM_LENGTH = 49;

// The order is that of the commands: entry 9 is 100 and 40270 + 9 is kZoom100. OnUpdateRangeZoom
// also relies on the ascending order and on 100 staying at index 9.
const int kPresets[] = {8, 10, 12, 14, 16, 20, 25, 33, 50, 100, 200, 400, 800, 1600};
const int kPresetCount = sizeof(kPresets) / sizeof(kPresets[0]);

}  // namespace

BEGIN_MESSAGE_MAP(CScrollZoomView, CScrView)
  ON_COMMAND_RANGE(40270, 40286, OnRangeZoom)
  {WM_COMMAND, CN_UPDATE_COMMAND_UI, 40270u, 40286u, AfxSigCmdUI,
   AFX_PMSG_CAST(void (CCmdTarget::*)(CCmdUI*), &ThisClass::OnUpdateRangeZoom)},
END_MESSAGE_MAP()

CScrollZoomView::CScrollZoomView() : m_zoom(0.0) {}

// 28.346456692913385 is 72 / 2.54, so a length of 2.54 with unit 1 gives the same factor as a
// length of 1 with unit 0. The 0 for other units must be tested before dividing by the result.
double CScrollZoomView::GetZoomFactor() {
  const int unit = g_Properties->GetPropertyValue_int(IDP_MEASURE_UNIT);
  const double length = g_Properties->GetPropertyValue_double(IDP_ZOOM_LENGTH);
  if (unit == 1) return length * 0.291 * 28.346456692913385;
  if (unit == 0) return length * 0.291 * 72.0;
  return 0.0;
}

// 9144 is 3600 x 2.54, which keeps the two units in step. At zoom 2 they come to 182.88 and 72.
double CScrollZoomView::GetUnitSizeInQzdiu() {
  switch (g_Properties->GetPropertyValue_int(IDP_MEASURE_UNIT)) {
    case 0: return 9144.0 * m_zoom / 100.0;
    case 1: return 3600.0 * m_zoom / 100.0;
    default: return 1.0;
  }
}

// The range check keeps the index inside the table. Since no preset is 0, OnRangeZoom can take 0
// as "not a preset".
int CScrollZoomView::PresetPercent(UINT nID) {
  if (nID < kFirstZoomCommand || nID > kLastPresetCommand) return 0;
  return kPresets[nID - kFirstZoomCommand];
}

CPoint CScrollZoomView::GetVisibleCentre(bool lessStrips) const {
  // Before the first zoom nothing is placed yet: the origin.
  if (m_zoom <= 0) return CPoint(0, 0);
  CRect client;
  GetClientRect(&client);
  if (lessStrips) {
    client.right -= m_leftStrip;
    client.bottom -= m_topStrip;
  }
  const CPoint at = GetScrollPosition();
  CPointEx a(at, m_zoom);
  CPointEx b(CPoint(at.x + client.right, at.y + client.bottom), m_zoom);
  // The mean of the two visible corners in normal units. At scroll position 200, a client width of
  // 800 and zoom 2, the edges 200 and 1000 become 10000 and 50000, and the centre is 30000.
  return CPoint((a.m_normal.x + b.m_normal.x) / 2, (a.m_normal.y + b.m_normal.y) / 2);
}

// Only stores the value; the bars and the position are left to ZoomScroll.
void CScrollZoomView::Zoom(double zoom, CView*, POINT*) {
  m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
}

void CScrollZoomView::ZoomIn() { ZoomScroll(m_zoom * kZoomStep, GetVisibleCentre(false), 0, true); }

void CScrollZoomView::ZoomOut() { ZoomScroll(m_zoom / kZoomStep, GetVisibleCentre(false), 0, true); }

// Moves the centre so that the point keeps its place on screen. With the point at 100, the centre
// at 200 and factor 2, the new centre is 150: the distance halves while the scale doubles. This
// holds as long as neither the zoom nor the scroll position meets its bounds.
void CScrollZoomView::ZoomToPoint(CPoint p, double factor) {
  const CPoint c = GetVisibleCentre(false);
  const CPoint centre(int(p.x * (1 - 1 / factor) + c.x * (1 / factor)), int(p.y * (1 - 1 / factor) + c.y * (1 / factor)));
  ZoomScroll(m_zoom * factor, centre, 0, true);
}

// The order matters. The zoom is stored first, so the conversions use the bounded value and not
// the one asked for. OnUpdate then runs before the limits are read, so that a view which resizes
// its scroll range there is measured by the new range.
void CScrollZoomView::ZoomScroll(double zoom, CPoint normalPoint, int mode, bool) {
  Zoom(zoom, nullptr, nullptr);
  CRect client;
  GetClientRect(&client);
  CPointEx p;
  p.FromNormal(normalPoint, m_zoom);
  const CSize page = GetCurrentPageDimension();
  CPointEx pageSize;
  pageSize.FromNormal(CPoint(page.cx, page.cy), m_zoom);
  OnUpdate(nullptr, 0, nullptr);
  // In mode 1 half a page is taken off instead of half the window. A point at mid-page height then
  // puts the top edge of the page at the top of the view.
  const int h = mode == 1 ? pageSize.m_zoomed.y : client.Height();
  const int x = std::clamp(p.m_zoomed.x - client.Width() / 2, 0, std::max(0, GetScrollLimit2(SB_HORZ)));
  const int y = std::clamp(p.m_zoomed.y - h / 2, 0, std::max(0, GetScrollLimit2(SB_VERT)));
  OnHScroll2(SB_THUMBTRACK, x);
  OnVScroll2(SB_THUMBTRACK, y);
}

void CScrollZoomView::ZoomedScroll(CPoint p, int mode, bool) {
  CRect client;
  GetClientRect(&client);
  if (mode != 2) {
    p.x -= client.Width() / 2;
    p.y -= client.Height() / 2;
  }
  OnHScroll2(SB_THUMBTRACK, std::clamp(int(p.x), 0, std::max(0, GetScrollLimit2(SB_HORZ))));
  OnVScroll2(SB_THUMBTRACK, std::clamp(int(p.y), 0, std::max(0, GetScrollLimit2(SB_VERT))));
}

void CScrollZoomView::ZoomToRect(CSelectionRect* band, int mode) {
  if (band == nullptr) return;
  CRect client;
  GetClientRect(&client);
  const double w = client.Width() - m_leftStrip;
  const double h = client.Height() - m_topStrip;
  const CPoint b = band->GetSelBegin().m_normal;
  const CPoint e = band->GetSelEnd().m_normal;
  // A band this small is taken as a click at its middle.
  if (!band->IsBigEnoughToZoom()) {
    ZoomToPoint(CPoint((b.x + e.x) / 2, (b.y + e.y) / 2), kClickZoom);
    return;
  }
  CRect r(b, e);
  // The band may have been drawn in any direction, and the sizes below need positive values.
  r.NormalizeRect();
  double zoom;
  // A flat band asks for the width alone, and dividing by its height is avoided. A view 1000 wide
  // and a band of 50000 give 1000 / 50000 x 100 = zoom 2. A band without width counts as 1 wide,
  // so its height decides.
  if (r.Height() == 0)
    zoom = w / std::max(1, r.Width()) * 100;
  else
    zoom = std::min(w / std::max(1, r.Width()), h / r.Height()) * 100;
  if (mode == 1)
    ZoomScroll(zoom, CPoint(r.left + r.Width() / 2, b.y), 1, true);
  else
    ZoomScroll(zoom, r.CenterPoint(), mode, true);
}

void CScrollZoomView::OnRangeZoom(UINT nID) {
  const double factor = GetZoomFactor();
  if (const int percent = PresetPercent(nID)) {
    // Turns the shown percentage back into a zoom: with a factor of 20, 100 percent is zoom 5.
    // Without a factor the command does nothing.
    if (factor > 0) ZoomScroll(percent / factor, GetVisibleCentre(true), 0, true);
    return;
  }
  if (nID == kFitWidthCommand || nID == kFitPageCommand) {
    const CPoint o = GetCurrentPageOrigin(false);
    const CSize d = GetCurrentPageDimension();
    CSelectionRect band;
    // The page is described by a line across its middle, which has no height, so only the width is
    // fitted. The other command uses a line from top to bottom, which fits the height.
    if (nID == kFitWidthCommand) {
      CPointEx a, z;
      a.FromNormal(CPoint(o.x, o.y + d.cy / 2), m_zoom);
      z.FromNormal(CPoint(o.x + d.cx, o.y + d.cy / 2), m_zoom);
      band.SetSelBegin(a);
      band.SetSelEnd(z);
      ZoomToRect(&band, 1);
    } else {
      CPointEx a, z;
      a.FromNormal(CPoint(o.x + d.cx / 2, o.y), m_zoom);
      z.FromNormal(CPoint(o.x + d.cx / 2, o.y + d.cy), m_zoom);
      band.SetSelBegin(a);
      band.SetSelEnd(z);
      ZoomToRect(&band, 0);
    }
    return;
  }
  // 100.0 lies above kMaxZoom and is cut down to it by Zoom.
  if (nID == kLargestZoomCommand) ZoomScroll(100.0, GetVisibleCentre(true), 0, true);
}

void CScrollZoomView::OnUpdateRangeZoom(CCmdUI* pCmdUI) {
  if (pCmdUI == nullptr) return;
  const UINT id = pCmdUI->m_nID;
  const double factor = GetZoomFactor();
  const int shown = int(std::ceil(m_zoom * factor));
  for (int i = 0; i < kPresetCount; ++i)
    if (kPresets[i] == shown) {
      pCmdUI->SetCheck(id == kFirstZoomCommand + UINT(i) ? 1 : 0);
      break;
    }
  // The reachable presets run from lowest to highest. With a factor of 50 the bounds are about
  // 10.8 and 705.6 percent: 8 and 10 drop out, so lowest is 40272, and 400 is the last that fits,
  // so highest is 40281. A factor of 0 leaves highest at 0, which disables the presets but not the
  // three commands after them.
  UINT lowest = kFirstZoomCommand;
  for (int i = 0; i < 9; ++i)
    if (kPresets[i] < kMinZoom * factor) ++lowest;
  UINT highest = 0;
  for (int i = 10; i < kPresetCount; ++i)
    if (kPresets[i] <= kMaxZoom * factor) highest = kFirstZoomCommand + UINT(i);
  pCmdUI->Enable(id > kLastPresetCommand || (id >= lowest && id <= highest));
}
