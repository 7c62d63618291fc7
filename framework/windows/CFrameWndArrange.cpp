// CFrameWnd: cascading and tiling the document frames over the desktop.
#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/windows/CFrameWnd.h"
#include "platform/menus/Menu.h"
#include "platform/windows/Window.h"

namespace {

// True when b's window lies behind a's in the window order.
bool ZOrderSorter(CFrameWnd* a, CFrameWnd* b) {
  plat::Window* wa = a->PlatformWindow();
  plat::Window* wb = b->PlatformWindow();
  for (plat::Window* w = wa ? wa->nextWindow() : nullptr; w; w = w->nextWindow())
    if (w == wb) return true;
  return false;
}

// The frames taking part in an arrangement: every frame of the list but the
// main window and minimised ones, front to back by window order.
std::vector<CFrameWnd*> FramesFrontToBack() {
  std::vector<CFrameWnd*> frames;
  CWnd* main = AfxGetMainWnd();
  for (CFrameWnd* f = CFrameWnd::sm_pFirstFrameWnd; f; f = f->m_pNextFrameWnd)
    if (f != main && f->m_hWnd && !f->IsIconic()) frames.push_back(f);
  std::stable_sort(frames.begin(), frames.end(), ZOrderSorter);
  return frames;
}

// The desktop without the strip the main frame's bars take at the left and
// top, and never above the bottom of the menu bar: the document frames are
// windows of their own, and one placed over the main frame's menu bar would
// hide every menu.
CRect ArrangementArea() {
  plat::Rect desk;
  if (!plat::Window::desktopWorkArea(&desk)) desk = plat::makeRect(0, 0, 1024, 768);
  CRect area(LONG(desk.minX()), LONG(desk.minY()), LONG(desk.maxX()), LONG(desk.maxY()));
  area.left += 117;
  area.top += 92;
  plat::Rect bar;
  if (plat::Menu::menuBarFrame(&bar)) area.top = std::max(area.top, LONG(std::ceil(bar.maxY())));
  // A menu bar low on the screen still leaves the frames some room.
  area.bottom = std::max(area.bottom, area.top + 100);
  return area;
}

}  // namespace

void CFrameWnd::CascadeFrames() {
  std::vector<CFrameWnd*> frames = FramesFrontToBack();
  const CRect area = ArrangementArea();
  CRect r(area.left, area.top, area.left + area.Width() * 7 / 8, area.top + area.Height() * 3 / 4);
  for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
    (*it)->MoveWindow(&r, TRUE);
    r.OffsetRect(20, 20);
    if (r.right >= area.right || r.bottom >= area.bottom) r.OffsetRect(area.left - r.left, area.top - r.top);
  }
}

void CFrameWnd::TileFrames() {
  std::vector<CFrameWnd*> frames = FramesFrontToBack();
  const int n = int(frames.size());
  int columns = 1;
  for (int c = 1; c <= 9; ++c)
    if (c * c <= n) columns = c;
  const CRect area = ArrangementArea();
  size_t next = 0;
  int left = area.left;
  int framesLeft = n;
  for (int column = 0; column < columns; ++column) {
    const int columnsLeft = columns - column;
    const int rows = framesLeft / columnsLeft;
    const int width = column == columns - 1 ? area.right - left : (area.right - left) / columnsLeft;
    int top = area.top;
    for (int row = 0; row < rows && next < frames.size(); ++row) {
      const int rowsLeft = rows - row;
      const int height = row == rows - 1 ? area.bottom - top : (area.bottom - top) / rowsLeft;
      frames[next++]->MoveWindow(left, top, width, height, TRUE);
      top += height;
    }
    framesLeft -= rows;
    left += width;
  }
}
