// The step-time keypad: a small floating window with a picture of the
// numeric keypad, through which the user chooses the step length, moves the
// step position and takes the last step back while a step-time take runs.
//
// CCheckedWindow is a modeless window (layout 20782) with a picture, a
// check box and a close button; closing it only hides it. CBtnBmpStatic is
// the picture with clickable areas over it: a click on an area tells the
// parent its command (WM_NOTIFY with the command as the code), keys show
// their area pressed, and the last length used stays drawn pressed.
// CStepRecWnd is the keypad itself: twenty areas, and the routing of keys
// and step commands to the running take wherever the keyboard focus is
// (the application's message pre-translation offers them first).
// Main thread only.
#pragma once

#include <vector>

#include "framework/drawing/CBitmap.h"
#include "framework/windows/CButton.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CStatic.h"

class CBtnBmpStatic : public CStatic {
  DECLARE_MESSAGE_MAP()

 public:
  struct CBtnData {
    CRect rect;  // in the control's pixels; right and bottom exclusive
    UINT command;
    UINT key;     // the virtual key that presses it
    int control;  // 1: the key needs the Control key
  };
  // The length buttons are the first thirteen; the chosen one starts at
  // button 10 (a quarter).
  enum : int { kLengthButtons = 13, kInitialLength = 10 };

  CBtnBmpStatic();
  ~CBtnBmpStatic() override;

  void AddButton(int left, int top, int right, int bottom, UINT command, UINT key, int control);
  // Loads the picture and notes its size; FALSE when it is missing.
  BOOL SetBitmap(UINT id);
  CSize GetBitmapSize() const { return CSize(m_nWidth, m_nHeight); }
  // Makes i the chosen length when it is a length button.
  void StoreButton(int i);
  // The first button whose rectangle holds the point / that has the key
  // and Control flag; -1 for none.
  int Point2Button(CPoint point) const;
  int Key2Button(UINT key, int control) const;
  // Shows a key press (down) or release on the picture.
  void StepRecKey(UINT key, int control, int down);
  // Draws one button's two-pixel frame, raised or pressed; a pressed one
  // first shows the picture shifted one pixel right and down inside it.
  void DrawButton(CDC* dc, CDC* picture, CRect rect, int pressed);

  const std::vector<CBtnData>& GetButtons() const { return m_buttons; }
  int GetMouseButton() const { return m_nMouseButton; }
  int GetHoverButton() const { return m_nHoverButton; }
  int GetKeyButton() const { return m_nKeyButton; }
  int GetChosenLength() const { return m_nChosenLength; }
  bool IsShownPressed() const { return m_bShowPressed; }

  void OnDraw(CDC* pDC) override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnDestroy() override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnLButtonDblClk(UINT nFlags, CPoint point) override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;

 private:
  void Notify(UINT command);
  void Capture(bool on);

  std::vector<CBtnData> m_buttons;
  CBitmap m_bitmap;
  int m_nWidth = 0;
  int m_nHeight = 0;
  bool m_bShowPressed = false;
  int m_nMouseButton = -1;
  int m_nHoverButton = -1;
  int m_nKeyButton = -1;
  int m_nChosenLength = kInitialLength;
  bool m_bCaptured = false;
};

class CCheckedWindow : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 20782 };
  enum : int { IDC_CHECK = 1040, IDC_PICTURE = 1088, IDC_CLOSE = 2 };

  explicit CCheckedWindow(CWnd* parent);
  ~CCheckedWindow() override;

  // Builds the window with the title and check-box strings and the
  // picture, fitted to the picture's size; shows it when show is not 0.
  // FALSE, with nothing made, when a string or the picture is missing.
  BOOL DoCheckedWindow(UINT titleId, UINT checkTextId, UINT bitmapId, int show);
  void DoDataExchange(CDataExchange* pDX) override;
  // The close button and Escape: the check box is read and the window
  // hidden, not destroyed.
  void OnCancel() override;

  CBtnBmpStatic& GetPicture() { return m_picture; }
  int GetCheck() const { return m_nCheck; }

 protected:
  CButton m_check;
  CBtnBmpStatic m_picture;
  int m_nCheck = 0;
  CWnd* m_pParentWnd;
};

class CStepRecWnd : public CCheckedWindow {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { kTitle = 146, kCheckText = 145, kPicture = 259 };

  // Builds the keypad hidden.
  explicit CStepRecWnd(CWnd* parent);
  ~CStepRecWnd() override;

  // The keypad window of the running step-time take, or null.
  static CStepRecWnd* GetCurrent();
  // Keys of the keypad (down, up, character) and step commands 310 to 327
  // go to the running take's keypad: true when the message was used.
  static bool PreTranslateStepRecMessage(MSG* msg);
  // The step command of a virtual key (Control read from the keyboard for
  // the arrows); 0 for other keys.
  static UINT KeyToCmd(UINT key, UINT flags);
  static UINT KeyToCmd(UINT key, UINT flags, bool control);

  // Shows the key on the picture and, on a press, carries its command out.
  void StepRecKey(UINT key, int control, int down);
  // Hands the command to the running take when this is its keypad.
  void StepRecCmd(UINT command);

  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // The keypad as the recording state makes and takes it down.
  static CStepRecWnd* Make();
  static void Delete(CStepRecWnd* window);
};
