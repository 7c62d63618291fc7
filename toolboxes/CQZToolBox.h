// CQZToolBox: a floating tool box of items (buttons, separators, sliders)
// laid out in rows. Buttons and sliders each have a control view of their
// own in the tool box's window, which draws them and passes the mouse to
// the tool box's routing; the tool box hands every item the mouse in the
// item's own coordinates. A button
// may own a fly-out, a nested tool box that opens beside it when the button
// is held, Control-clicked, middle-clicked or dragged off; choosing a
// button in the fly-out gives the owning (face) button that button's images
// and command. Items send their commands to the main window (SendCommand).
#pragma once

#include <string>
#include <vector>

#include "framework/drawing/CBitmap.h"
#include "framework/foundation/CPoint.h"
#include "framework/foundation/CRect.h"
#include "framework/foundation/CSize.h"
#include "framework/windows/CControlBar.h"

class CDC;
class CFrameWnd;
namespace plat {
class Window;
}
class CQZToolBox;
class CQZToolBoxBtn;
class CQZToolBoxCtrlView;

// The base of the tool box's items; positions are in the tool box's
// client coordinates.
class CQZToolBoxCtrl {
 public:
  explicit CQZToolBoxCtrl(CQZToolBox* box, CSize size) : m_size(size), m_pToolBox(box) {}
  virtual ~CQZToolBoxCtrl();

  virtual int GetID() const { return 0; }
  // The item's control signature: 'tbtn' for a button, 'sldr' for a
  // slider, 0 for the separators, which are no controls of their own.
  virtual DWORD GetSignature() const { return 0; }
  virtual void SetCheck(bool) {}
  virtual bool IsChecked() const { return false; }
  virtual void MakeHorizontal() {}
  virtual void MakeVertical() {}
  virtual void ShowCommand(UINT) {}
  virtual void HideTemporary() {}
  virtual CQZToolBox* GetSubToolbox() const { return nullptr; }
  virtual void OnDraw(CDC*) {}
  // Mouse input in item coordinates (0, 0 the item's top-left corner).
  virtual void OnLButtonDown(UINT, CPoint) {}
  virtual void OnLButtonUp(UINT, CPoint) {}
  virtual void OnMButtonDown(UINT, CPoint) {}
  virtual void OnMouseMove(UINT, CPoint) {}
  virtual void OnMouseLeave() {}
  // Timer 12 of the item's tool box fired for this item.
  virtual void OnTimer(UINT) {}
  // The mouse was taken away during a press: the press ends without a
  // command.
  virtual void CancelPress() {}

  // The idle update's states; a change redraws the item.
  void Enable(bool on);
  bool IsEnabled() const { return m_bEnabled; }
  void Redraw();
  // Fills the item's rectangle with the button face.
  void DrawBackground(CDC* pDC) const;

  // The item's own control view in the tool box's window (buttons and
  // sliders: signature GetSignature(), identifier GetID()); it draws the
  // item through OnDraw and hands the mouse and the timers to it. Null for
  // separators and while the tool box has no window.
  CQZToolBoxCtrlView* GetView() const { return m_pView; }
  // Makes the view in the tool box's window: of the item's size at (0, 0),
  // shown; the layout then moves it to the item's place.
  void CreateView();
  // Puts the view where the last layout put the item.
  void PlaceView();

  CSize m_size;
  CRect m_rect;  // where the last layout put the item
  CQZToolBox* m_pToolBox;

 protected:
  bool m_bEnabled = true;
  CQZToolBoxCtrlView* m_pView = nullptr;  // owned
};

// The platform control view of one tool-box item: a child of the tool box's
// view with the item's signature and command as identifier. Its drawing
// context (of the item's size) is moved so that the item draws at its place
// in the tool box; the mouse goes to the tool box's routing in the tool
// box's coordinates, so hover, capture and fly-outs work as over the tool
// box; the fly-out timer runs on this view.
class CQZToolBoxCtrlView : public CWnd {
  DECLARE_MESSAGE_MAP()

 public:
  explicit CQZToolBoxCtrlView(CQZToolBoxCtrl* item) : m_pItem(item) {}
  BOOL CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD dwStyle, LPCSTR lpszText,
                     UINT nID) override;
  CQZToolBoxCtrl* GetItem() const { return m_pItem; }

  void OnDraw(CDC* pDC) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;
  void OnMButtonDown(UINT nFlags, CPoint point) override;
  void OnRButtonDown(UINT nFlags, CPoint point) override;
  void OnRButtonUp(UINT nFlags, CPoint point) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  void OnTimer(UINT_PTR nIDEvent) override;
  static void TimerProc(HWND hWnd, UINT nMsg, UINT_PTR nIDEvent, DWORD dwTime);

 private:
  CPoint ToBox(CPoint point) const { return CPoint(point.x + m_pItem->m_rect.left, point.y + m_pItem->m_rect.top); }
  CQZToolBoxCtrl* m_pItem;
};

class CQZToolBoxBtn : public CQZToolBoxCtrl {
 public:
  enum : UINT { kInert = 0xFFFFFFFF };
  enum { kNormal = 0, kHover = 1, kDisabled = 2, kPressed = 3 };
  enum : UINT { kFlyOutMark = 334 };
  enum { kMarkSize = 10 };

  CQZToolBoxBtn(CQZToolBox* box, UINT id, UINT up, UINT over, UINT grey, UINT down, CSize size);
  ~CQZToolBoxBtn() override;

  enum : DWORD { kSignature = 0x7462746E };  // 'tbtn'
  int GetID() const override { return int(m_nID); }
  DWORD GetSignature() const override { return kSignature; }
  void SetCheck(bool checked) override;
  bool IsChecked() const override { return m_bChecked; }
  void ShowCommand(UINT cmd) override;
  void HideTemporary() override;
  CQZToolBox* GetSubToolbox() const override { return m_pSubToolbox; }
  void OnDraw(CDC* pDC) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnMButtonDown(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnMouseLeave() override;
  void OnTimer(UINT id) override;
  void CancelPress() override;

  // Gives the button a fly-out tool box with identifier id (buttons as
  // large as this one, hidden); returns it.
  CQZToolBox* AddToolBox(CFrameWnd* frame, UINT id);
  void ChangeBitmaps(UINT up, UINT over, UINT grey, UINT down);
  // Takes from's images, command and check.
  void CopyButtonProperties(const CQZToolBoxBtn* from);
  // The image identifier of a state (kNormal .. kPressed).
  UINT GetImage(int state) const { return m_imageIds[state]; }
  // The image drawn now: pressed when checked, else the state; disabled
  // whenever the button is.
  int GetDrawnState() const;
  int GetState() const { return int(m_nState); }
  bool IsPressed() const { return m_bPressed; }
  // Opens the fly-out: the button's own release first, then the fly-out
  // beside the button's top-right corner.
  void OpenFlyOut();
  // The tooltip's two helps, from the string whose identifier is the
  // command: the short help after its first line break, the long help
  // before it (an empty part takes the other's text); both empty when the
  // command has no string.
  const std::string& GetShortHelp() const { return m_shortHelp; }
  const std::string& GetLongHelp() const { return m_longHelp; }
  // Reads the helps again for the present command.
  void SetupTooltip();

 private:
  bool Active() const { return m_bEnabled && m_nID != kInert; }
  // The release: state normal, the fly-out's choice, the mouse let go and
  // the command posted.
  void Release();

  UINT m_imageIds[4];
  // The fly-out mark (picture 334), loaded when first drawn; a drawn
  // triangle stands in when the picture is missing.
  CBitmap m_flyoutMark;
  bool m_bMarkLoaded = false;
  UINT m_nState = kNormal;
  UINT m_nID;
  bool m_bChecked = false;
  bool m_bPressed = false;
  CQZToolBox* m_pSubToolbox = nullptr;
  std::string m_shortHelp, m_longHelp;
  bool m_bTagShown = false;  // this button's help shows now
  void ShowTag(bool show);
};

// The handle by which the tool box is dragged: a thin bar. A press on it
// and the moves that follow carry the floating tool box with the mouse.
class CQZToolBoxSeparator : public CQZToolBoxCtrl {
 public:
  CQZToolBoxSeparator(CQZToolBox* box, CSize size) : CQZToolBoxCtrl(box, size) {}
  void MakeHorizontal() override;
  void MakeVertical() override;
  void OnDraw(CDC* pDC) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void CancelPress() override { m_bDragging = false; }
  bool IsDragging() const { return m_bDragging; }

 private:
  bool m_bDragging = false;
  CPoint m_grip;  // where the press held the item (item coordinates)
};

class CQZToolBoxSlider : public CQZToolBoxCtrl {
 public:
  enum { kThumbWidth = 15, kThumbHeight = 16 };
  enum : UINT { kTrackImage = 668, kThumbImage = 670 };
  CQZToolBoxSlider(CQZToolBox* box, UINT id, CSize size = CSize(120, 16)) : CQZToolBoxCtrl(box, size), m_nID(id) {}

  enum : DWORD { kSignature = 0x736C6472 };  // 'sldr'
  int GetID() const override { return int(m_nID); }
  DWORD GetSignature() const override { return kSignature; }
  void OnDraw(CDC* pDC) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnMouseLeave() override;

  // Clamps v to the range and, when the value changes, sends the command
  // and redraws. An empty range changes nothing.
  virtual void ChangeValue(int v);
  void SetRange(int lo, int hi) {
    m_nMin = lo;
    m_nMax = hi;
  }
  int GetValue() const { return m_nValue; }
  int GetMin() const { return m_nMin; }
  int GetMax() const { return m_nMax; }
  bool IsDragged() const { return m_bPressed; }
  // The thumb's left edge; 0 for an empty range or a slider no wider than
  // its thumb.
  int ThumbX() const;
  // Whether the range and width give the thumb room to move.
  bool HasTrack() const { return m_nMax > m_nMin && m_size.cx > kThumbWidth; }

 protected:
  UINT m_nID;
  // The thumb's pictures (670 normal, 671 hover or pressed, 672 disabled)
  // and the track's (668 enabled, 669 disabled), loaded when first drawn;
  // plain fills stand in for missing pictures.
  CBitmap m_thumb[3];
  CBitmap m_track[2];
  bool m_bImagesLoaded = false;
  bool m_bBusy = false;
  bool m_bPressed = false;
  bool m_bHover = false;
  int m_nMin = 0, m_nMax = 100, m_nValue = 50;
};

// The spring-loaded tempo control of the playback engine: above the
// middle it speeds playing up to three times, below it slows to a third;
// releasing the thumb returns to the written tempo.
class CQZTempoToolBoxSlider : public CQZToolBoxSlider {
 public:
  enum : DWORD { kEngineSpeed = 157 };
  using CQZToolBoxSlider::CQZToolBoxSlider;
  void ChangeValue(int v) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  // The engine word for a value: command 157 in the top byte, multiplier in
  // bits 12-23 and divisor in bits 0-11 (percentages).
  static DWORD SpeedWord(int value, int lo, int hi);
  // Where the engine words go; the playback engine's command channel.
  static void (*s_sendToEngine)(DWORD word, LONG arg);
};

class CQZToolBox : public CControlBar {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { kFlyOutTimer = 12 };
  enum : DWORD { kPaletteStyle = 2 };
  enum : DWORD { kTopAlign = 8192 };

  CQZToolBox();
  ~CQZToolBox() override;

  // Makes the floating window (hidden) with the caption of string id and
  // the items' view in it; false without a frame or when the window cannot
  // be made.
  virtual BOOL Create(CFrameWnd* frame, DWORD style, UINT id);
  // The items' view inside the floating window.
  BOOL CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD dwStyle, LPCSTR lpszText,
                     UINT nID) override;
  plat::Window* GetFloatingWindow() const { return m_pWindow; }
  // Mouse events made for the tool box's own view over an item go on to
  // the item's view.
  void InstallItemForwarding();

  CQZToolBoxBtn* AddButton(UINT id, UINT up, UINT over, UINT grey, UINT down);
  CQZToolBoxBtn* AddButton(UINT id, UINT up, UINT over, UINT grey, UINT down, CSize size);
  CQZToolBoxSeparator* AddSeparator();
  // Appends an item made elsewhere (a slider); the tool box owns it.
  void AddControl(CQZToolBoxCtrl* ctrl);
  const std::vector<CQZToolBoxCtrl*>& GetControls() const { return m_controls; }

  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

  void ShowCommand(UINT cmd);
  // The first item, depth first through the fly-outs, whose GetID() is id.
  CQZToolBoxCtrl* GetControll(int id) const;
  void HideTemporary();
  void ShowSelf(CPoint pt);
  void HideSelf();
  bool IsOpen() const { return m_bOpen; }
  void MacMoveToDefaultPos();
  // In a fly-out: the owner takes btn's images, command and check; with
  // hide, the fly-out closes unless it was moved since it opened.
  void OnSelectBtn(CQZToolBoxBtn* btn, bool hide);
  // The top-level tool box (a fly-out's owner's box, up the chain).
  CQZToolBox* Root();
  // Sends (or posts) WM_COMMAND id to the main window.
  virtual void SendCommand(UINT id, bool post);
  // Draws the image with identifier imageId over rect; the base draws a
  // plain button face. Tool boxes with pictures override it.
  virtual void DrawImage(CDC* pDC, UINT imageId, const CRect& rect);
  // Whether the Control key is held now.
  virtual bool IsControlDown() const;
  // The tool box's window rectangle in screen coordinates.
  virtual CRect GetScreenRect() const;
  // Moves the floating tool box (screen coordinates).
  void MoveTo(CPoint pt);
  // Starts (or, with ms 0, fires at once) the fly-out timer for an item.
  void StartFlyOutTimer(CQZToolBoxCtrl* item, UINT ms);
  void StopFlyOutTimer(CQZToolBoxCtrl* item);
  void RedrawItem(CQZToolBoxCtrl* item);
  // The item lets the mouse go.
  void DropCapture(CQZToolBoxCtrl* item);
  // The mouse was taken from the tool box: the item holding it ends its
  // press without a command and no fly-out opens.
  void CancelCapture();

  // Window messages: the items under the mouse get them.
  void OnDraw(CDC* pDC) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;
  void OnMButtonDown(UINT nFlags, CPoint point) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  void OnMouseLeave() override;
  void OnTimer(UINT_PTR nIDEvent) override;
  void OnClose() override { HideSelf(); }
  // Mouse input in client coordinates, for the window handlers and for
  // tests without a window.
  void MouseDown(UINT button, UINT flags, CPoint point);
  void MouseUp(UINT flags, CPoint point);
  void MouseMove(UINT flags, CPoint point);
  void MouseLeave();
  void FireTimer();

  CQZToolBoxBtn* m_pOwnerBtn = nullptr;
  CFrameWnd* m_pFrame = nullptr;
  CRect m_openRect;
  CSize m_size{40, 40};
  CPoint m_defaultPos{0, 0};
  CSize m_btnSize{40, 40};
  int m_nColumns = 0x7FFFFFFF;
  UINT m_nToolBoxID = 0;

 protected:
  CQZToolBoxCtrl* ItemAt(CPoint point) const;
  static CPoint ToItem(const CQZToolBoxCtrl* item, CPoint point) {
    return CPoint(point.x - item->m_rect.left, point.y - item->m_rect.top);
  }
  CSize Layout(bool horizontal);

  std::vector<CQZToolBoxCtrl*> m_controls;
  CQZToolBoxCtrl* m_pCapture = nullptr;
  CQZToolBoxCtrl* m_pHover = nullptr;
  CQZToolBoxCtrl* m_pTimerItem = nullptr;
  bool m_bOpen = false;
  CRect m_floatRect;  // where the box floats when it has no window
  plat::Window* m_pWindow = nullptr;  // the floating window, owned
};
