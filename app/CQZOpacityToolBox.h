// CQZOpacityToolBox: the small floating tool box of the overlaid score window.
// It holds one slider; every move of its thumb sends command 1216 to the
// main window's active score window, and the score window's
// answer to the command's update moves the thumb to the window's blend. The
// main window makes it on first showing and keeps it.
#pragma once

#include "framework/windows/CFrameWnd.h"
#include "framework/windows/CSliderCtrl.h"

class CQZOpacityToolBox : public CFrameWnd {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { ID_OPACITY_SLIDER = 1216 };
  // The slider's range.
  static const int kSliderMax = 100;

  CQZOpacityToolBox();
  // The window and its slider, owned by the main window.
  BOOL CreateToolBox(CWnd* pMainWnd);
  CSliderCtrl& GetSlider() { return m_slider; }
  // Shows the tool box with the thumb where the active window's blend is.
  void ShowToolBox();
  void HideToolBox();
  // The thumb moved: command 1216 to the active score window.
  void OnHScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;
  // Closing the box only hides it.
  void OnClose() override { HideToolBox(); }
  // The main window deletes the object.
  void PostNcDestroy() override {}

 private:
  // The main window's active document window; null when none.
  CWnd* ActiveDocumentWindow() const;

  CWnd* m_pMainWnd;
  CSliderCtrl m_slider;
};
