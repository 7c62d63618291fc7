// QZMacView: the hosting view of a CView. Besides what every hosting view
// does it forwards size changes to the view's OnSize (whole pixels), keeps
// an opacity (tag 'MVTr', a 32-bit float, 1.0 at first) that every device
// context made for the view draws with, answers the view's GetDC with the
// draw event's context while OnDraw runs, and takes the keyboard focus on
// click. QZMacStatusBar, QZMacTaskBtn and QZMacToolboxCtrl host the status
// bar, the task window's buttons and the tool-box controls the same way.
#pragma once

#include "framework/windows/QZMacHostView.h"

class CStatusBarMac;
class CView;

class QZMacView : public QZMacHostView {
 public:
  QZMacView();
  // A hosting view for the view in the window's root view: its frame set,
  // its owner stored, taking the focus on click. The platform's error, else
  // noErr.
  static int32_t Create(plat::View** outView, CView* owner, const plat::Rect& frame, plat::Window* window);
  // The opacity a view keeps; 1.0 for a view that is not a QZMacView.
  static float OpacityOf(plat::View* view);

  int32_t getData(plat::FourCC tag, size_t size, void* data, size_t* outSize) override;
  int32_t setData(plat::FourCC tag, size_t size, const void* data) override;

  float m_opacity;
};

class QZMacStatusBar : public QZMacHostView {
 public:
  QZMacStatusBar();
  static int32_t Create(plat::View** outView, CStatusBarMac* owner, const plat::Rect& frame, plat::Window* window);
};

// The owners of the task buttons and tool-box controls belong to the
// subsystems above the framework; they hand their window objects here.
class QZMacTaskBtn : public QZMacHostView {
 public:
  QZMacTaskBtn();
  static int32_t Create(plat::View** outView, CWnd* owner, const plat::Rect& frame, plat::Window* window);
};

class QZMacToolboxCtrl : public QZMacHostView {
 public:
  QZMacToolboxCtrl();
  static int32_t Create(plat::View** outView, CWnd* owner, const plat::Rect& frame, plat::Window* window);
};
