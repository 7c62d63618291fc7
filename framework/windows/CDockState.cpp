// CDockState and CControlBarInfo: the bar placement records.
#include "framework/windows/CDockState.h"

#include "framework/foundation/Win32Memory.h"

IMPLEMENT_DYNCREATE(CDockState, CObject)

CControlBarInfo::CControlBarInfo()
    : m_nBarID(0),
      m_bVisible(FALSE),
      m_bFloating(FALSE),
      m_bHorz(FALSE),
      m_bDockBar(FALSE),
      m_pointPos(-1, -1),
      m_nMRUWidth(32767),
      m_bDocking(FALSE),
      m_uMRUDockID(0),
      m_rectMRUDockPos(0, 0, 0, 0),
      m_dwMRUFloatStyle(0),
      m_ptMRUFloatPos(0, 0),
      m_pBar(nullptr) {}

CDockState::CDockState() : m_bScaling(FALSE), m_sizeDevice(0, 0), m_dwVersion(2) {
  // Every system metric is 0 here, so both rectangles are empty.
  m_rectDevice.SetRect(0, 0, GetSystemMetrics(0), GetSystemMetrics(1));
  m_rectClip = m_rectDevice;
  m_rectClip.right -= GetSystemMetrics(11);
  m_rectClip.bottom -= GetSystemMetrics(12) + GetSystemMetrics(51);
}

CDockState::~CDockState() { Clear(); }

// The array owns its records, so they are deleted before the pointers are dropped.
void CDockState::Clear() {
  for (int i = 0; i < m_arrBarInfo.GetSize(); ++i) delete static_cast<CControlBarInfo*>(m_arrBarInfo[i]);
  m_arrBarInfo.RemoveAll();
}

void CDockState::SetScreenSize(CSize& size) {
  m_sizeDevice = size;
  // Scaling is on only when the recorded screen size differs from the current one.
  m_bScaling = size != m_rectDevice.Size();
}

// Scales by current over recorded size, then limits the point to the clip's right and bottom only.
// With a current width of 0 and a recorded 1024, x = 300 becomes 300 * 0 / 1024 = 0.
void CDockState::ScalePoint(CPoint& pt) {
  if (m_bScaling) {
    const CSize device = m_rectDevice.Size();
    // A recorded screen of no width or height gives no scale.
    if (m_sizeDevice.cx) pt.x = MulDiv(pt.x, device.cx, m_sizeDevice.cx);
    if (m_sizeDevice.cy) pt.y = MulDiv(pt.y, device.cy, m_sizeDevice.cy);
  }
  if (pt.x > m_rectClip.right) pt.x = m_rectClip.right;
  if (pt.y > m_rectClip.bottom) pt.y = m_rectClip.bottom;
}

// Moves the rectangle without resizing it: the top-left corner is scaled, and the whole rectangle
// is shifted by the difference.
void CDockState::ScaleRectPos(CRect& rect) {
  if (m_bScaling) {
    CPoint pt = rect.TopLeft();
    const CSize device = m_rectDevice.Size();
    if (m_sizeDevice.cx) pt.x = MulDiv(pt.x, device.cx, m_sizeDevice.cx);
    if (m_sizeDevice.cy) pt.y = MulDiv(pt.y, device.cy, m_sizeDevice.cy);
    rect.OffsetRect(pt - rect.TopLeft());
  }
  // Only the top-left corner is brought inside the clip; the far edges may still reach beyond it.
  // With an empty clip at the origin and no scaling, (30, 40, 130, 90) moves by (-30, -40) to (0,
  // 0, 100, 50).
  CPoint move(0, 0);
  if (rect.left > m_rectClip.right) move.x = m_rectClip.right - rect.left;
  if (rect.left < m_rectClip.left) move.x = m_rectClip.left - rect.left;
  if (rect.top > m_rectClip.bottom) move.y = m_rectClip.bottom - rect.top;
  if (rect.top < m_rectClip.top) move.y = m_rectClip.top - rect.top;
  rect.OffsetRect(move);
}
