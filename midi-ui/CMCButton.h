// The console's skinned buttons. CMCButton paints itself from bitmaps of
// the bitmap cache (CMCResManager) instead of the toolkit's look: for each
// of three states (the button's own meaning: the play button's stopped,
// paused, playing) a normal, pressed, disabled and hover bitmap, each scaled
// into the button. A click reaches the parent as a command with the
// button's id. CMCRepButton repeats its command while held (350 ms, then
// 150 ms, then every 50 ms) besides the click at the release; CMCCheckBox
// flips its check at each press and shows the pressed bitmap while checked.
// Main thread only.
#pragma once

#include "framework/drawing/CBitmap.h"
#include "framework/windows/CButton.h"
#include "midi-ui/CMCRepetition.h"

class CMCButton : public CButton {
  DECLARE_MESSAGE_MAP()

 public:
  CMCButton();
  CMCButton(const char* text, CRect rect, CWnd* parent, UINT id, UINT normal0, UINT pressed0, UINT normal1,
            UINT pressed1, UINT normal2, UINT pressed2);
  ~CMCButton() override = default;

  BOOL Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // A plain view without a toolkit widget: the bitmaps are all that shows.
  BOOL CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD dwStyle, LPCSTR lpszText,
                     UINT nID) override;

  // State 0's normal and pressed bitmaps always (0 gives none), states 1
  // and 2 for non-zero ids; TRUE when every one asked for was found.
  BOOL SetBitmaps(UINT normal0, UINT pressed0, UINT normal1 = 0, UINT pressed1 = 0, UINT normal2 = 0,
                  UINT pressed2 = 0);
  BOOL SetDisableBitmaps(UINT d0, UINT d1 = 0, UINT d2 = 0);
  // Each state's hover bitmap: an id loads it, 0 clears it.
  BOOL SetOverBitmaps(UINT h0, UINT h1 = 0, UINT h2 = 0);
  BOOL SetBitmapMask(UINT id);
  // Shows another state (0..2); other values and the current state change
  // nothing.
  void UseBitmap(int state);
  int GetBitmapState() const { return m_nState; }
  bool IsHovering() const { return m_bHover != 0; }
  // The size of the union of every loaded bitmap at the top left.
  CSize GetMaxBitmapSize() const;
  static BOOL LoadBitmapA(UINT id, CBitmap*& bitmap, CSize& size);
  void Init();

  // The bitmap the button shows now (null for none).
  CBitmap* CurrentBitmap(UINT itemState) const;
  void DrawItem(DRAWITEMSTRUCT* lpDIS) override;
  static void DrawBitmap(CDC* pDC, CBitmap* bitmap, CRect rect, CSize size);

  void OnDraw(CDC* pDC) override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;
  void OnLButtonDblClk(UINT nFlags, CPoint point) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  void OnMouseLeave() override;

 protected:
  enum { kStates = 3 };
  struct Skin {
    CBitmap* bitmap = nullptr;
    CSize size;
  };
  Skin m_Normal[kStates];
  Skin m_Pressed[kStates];
  Skin m_Disabled[kStates];
  Skin m_Hover[kStates];
  Skin m_Mask;
  int m_nState;
  BYTE m_bHover;
  bool m_bPressing;  // the left button went down on the button

  // The parent hears the click (the command of the button's id).
  void NotifyClick();
};

class CMCRepButton : public CMCButton, public CMCRepetition {
  DECLARE_MESSAGE_MAP()

 public:
  CMCRepButton() { m_pWnd = this; }
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  void OnTimer(UINT_PTR nIDEvent) override;
  void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;
  void OnEnable(BOOL bEnable) override;
  // Posts the button's command to its parent.
  void RepFunction() override;

  CWnd* m_pTarget = nullptr;  // the parent, taken at creation
};

class CMCCheckBox : public CMCButton {
  DECLARE_MESSAGE_MAP()

 public:
  int GetCheck() const { return m_nCheck; }
  void SetCheck(int check) {
    m_nCheck = check != 0 ? 1 : 0;
    Invalidate(FALSE);
  }
  void DrawItem(DRAWITEMSTRUCT* lpDIS) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;

  int m_nCheck = 0;
};
