// CFormView: a scroll view whose content is a dialog layout: the layout's
// controls are copied into the form's own view (a placard), the form
// scrolls over the size the layout was made with, exchanges data with its
// controls at the first update, remembers the focused control when it is
// deactivated, and gives keyboard navigation to its controls.
#pragma once

#include "framework/windows/CScrollView.h"

class CFormView : public CScrollView {
  DECLARE_DYNAMIC(CFormView)
  DECLARE_MESSAGE_MAP()

 public:
  explicit CFormView(UINT nIDTemplate);
  explicit CFormView(LPCSTR lpszTemplateName);
  ~CFormView() override;

  // Builds the form from its layout in pParentWnd at rect. Style 0 asks for
  // a visible child with a border (the border becomes the client edge).
  // FALSE when PreCreateWindow refuses or the layout cannot be built.
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwRequestedStyle, const RECT& rect,
              CWnd* pParentWnd, UINT nID, void* pContext = nullptr) override;
  int OnCreate(LPCREATESTRUCT lpcs) override;
  void OnSetFocus(CWnd*) override {}
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnDraw(CDC*) override {}
  // The form's own view: a placard in the window; FALSE without a window.
  BOOL CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD dwStyle, LPCSTR lpszText,
                     UINT nID) override;
  // Controls get the document's data, then the view's first update.
  void OnInitialUpdate() override;
  void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
  void OnActivateFrame(UINT nState, CFrameWnd* pFrameWnd) override;
  // Remembers the focused control when it is one of the form's; TRUE then.
  BOOL SaveFocusControl();

  LPCSTR m_lpszTemplateName;
  CCreateContext* m_pCreateContext;
  HWND m_hWndFocus;
};
