// The task window (layout 348): eight large picture buttons for the usual
// first actions (open the last score, open a score, scan, recognize, new
// score, MIDI to score, record MIDI, open a page image), each with its
// caption under it and the description of the button under the pointer.
// A click posts the action's command to the main window and closes the
// window. Only one task window shows at a time; opening a document another
// way closes it (CloseTaskDlg).
//
// CTaskButton is one 60 x 60 picture button (a static control that draws
// itself and follows the pointer): normal, pressed and hovered
// pictures; it tells its parent when the pointer enters or leaves it
// (message 1025) and posts its id as a command when released over it.
// Main thread only.
#pragma once

#include "framework/drawing/CBitmap.h"
#include "framework/foundation/CString.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CStatic.h"

class CTaskButton : public CStatic {
  DECLARE_MESSAGE_MAP()

 public:
  enum : int { kSize = 60 };
  enum : int { kNormal = 0, kPressed = 1, kOver = 2 };
  // The parent hears of the pointer: wParam 0 entered, 1 left; lParam the
  // button's id.
  enum : UINT { WM_TASK_BUTTON_INFO = 1025 };

  CTaskButton();
  ~CTaskButton() override;

  BOOL Create(CWnd* parent, int id, int x, int y, int normalBitmap, int pressedBitmap, int overBitmap);
  int GetId() const { return m_nId; }
  int GetState() const { return m_nState; }

  void OnDraw(CDC* pDC) override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  void OnMouseLeave() override;

 private:
  void Tell(WPARAM leave);

  int m_nId = 0;
  int m_nState = kNormal;
  CBitmap m_bitmaps[3];
};

class CTaskDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 348 };
  enum : int { kFirstButton = 100, kButtons = 8, IDC_FIRST_CAPTION = 2110, IDC_FRAME = 2118, IDC_INFO = 1191 };

  explicit CTaskDlg(CWnd* parent = nullptr);
  ~CTaskDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // The buttons above their captions, with their pictures.
  void CreateTaskButtons();
  // Posts the button's command to the main window and closes.
  virtual void OnButton(UINT id);
  // The pointer entered (leave 0) or left (1) a button: the description
  // under the buttons follows.
  LRESULT OnButtonInfo(WPARAM leave, LPARAM id);
  void OnOK() override;
  void OnCancel() override;
  void OnClose() override;

  // Closes the task window on screen, when there is one.
  static void CloseTaskDlg();
  static CTaskDlg* CurrentDisplayedTaskDlg;
  // Called each time a task window has drawn its last button: the whole
  // window is then on the screen (the application times its start by the
  // first time); null when nobody asks.
  using DrawnHook = void (*)();
  static DrawnHook s_pDrawn;

  // The command a button posts; 0 for other ids.
  static UINT CommandOf(int id);
  CTaskButton& GetButton(int index) { return m_buttons[index]; }
  int GetHovered() const { return m_nHovered; }
  const CString& GetInfo() const { return m_strInfo; }

 private:
  int m_nHovered = 0;
  CStatic m_frame;
  CStatic m_captions[kButtons];
  CTaskButton m_buttons[kButtons];
  CString m_strInfo;
};
