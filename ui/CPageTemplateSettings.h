// CPageTemplateSettings: edits one page template (paper form, orientation,
// width, height, the four margins and the name) for the page-layout
// library. Lengths show and are typed in inches or centimetres after
// application preference 48, with one decimal, each edit with a spin beside
// it counting tenths of the unit. CPagePreviewWnd draws the page scaled into
// its control with the four margin lines, which the mouse can drag.
// Layout 131. The caller sets m_template, runs the dialog and, after OK,
// reads m_template (its name taken from the name field).
#pragma once

#include "framework/foundation/CRect.h"
#include "framework/windows/CComboBox.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CSpinButtonCtrl.h"
#include "framework/windows/CStatic.h"
#include "score-base/page-templates/CPageInfo.h"

class CPagePreviewWnd : public CStatic {
 public:
  // Stores the page size, the margins (left, top, right, bottom) and the
  // shadow flag, and redraws; returns 1.
  BOOL SetMeasure(CSize size, CRect margins, bool shadow);
  // The page rectangle centred in the client rectangle at 0.95 of the
  // largest fitting scale; returns the scale.
  double CalcRatio(CRect& pageRect, const CRect& clientRect) const;
  // From client coordinates to page units (truncated).
  CPoint WndToImg(CPoint point) const;
  void DrawPreview(CDC* pDC, const CRect& clientRect);
  void OnDraw(CDC* pDC) override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  // The client rectangle (empty before the control exists).
  CRect ClientRect() const;

  CSize m_size{0, 0};
  CRect m_margins{0, 0, 0, 0};
  bool m_bShadow = false;
};

class CPageTemplateSettings : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 131 };
  enum : int {
    IDC_FORM = 1137,
    IDC_ORIENTATION = 1138,
    IDC_WIDTH = 1152,  // the six edits 1152 to 1157, their spins 16 higher
    IDC_HEIGHT = 1153,
    IDC_LEFT = 1154,
    IDC_RIGHT = 1155,
    IDC_TOP = 1156,
    IDC_BOTTOM = 1157,
    IDC_SPIN_WIDTH = 1168,
    IDC_SPIN_BOTTOM = 1173,
    IDC_NAME = 1185,
    IDC_PREVIEW = 1091,
    IDC_SET_NAME = 2012,
    IDC_PREV_TEMPLATE = 2016,
    IDC_NEXT_TEMPLATE = 2017,
    IDC_NEXT_PAGE_TEMPLATE = 2018,
    IDC_MAIN_TEMPLATE = 2047,
    IDC_NEXT_PAGE = 2048,
  };
  // Update guard bits: an edit's text or a combo's selection being written.
  enum : int { kGuardEdit = 2, kGuardCombo = 4 };
  // Drag mode bits: the margin lines under the mouse.
  enum : int { kDragBottom = 1, kDragRight = 2, kDragTop = 16, kDragLeft = 32 };

  explicit CPageTemplateSettings(CWnd* parent = nullptr);

  // For a standard paper form, its size ordered for the orientation.
  void SetAutoHeightWidth();
  // Orientation 1 puts the larger of width and height across, any other
  // the smaller.
  void VerifyOrientation();
  // Layout units per display unit: 9144 (inches) or 3600 (centimetres).
  static int UnitSize();

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  virtual void OnMainTemplateComboSelChange();
  virtual void OnPrevTemplate();
  virtual void OnNextTemplate();
  virtual void OnNextPageTemplate();
  virtual void OnSetNewName();
  virtual void OnSelChangeType();
  virtual void OnSelChangeOrientation();
  // A spin moved (id 1168 to 1173); answers 1.
  virtual LRESULT OnRangeDeltaPos(UINT id);
  // An edit's text changed (id 1152 to 1157).
  virtual void OnRangeChangeEdit(UINT id);
  virtual void OnSelchangeNextPage() {}

  // Mouse over the preview, in the dialog's client coordinates.
  void OnMouseMove(UINT nFlags, CPoint point) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
  // The drag mode of a point in page units.
  void SetDragMode(int x, int y);
  // The cursor a drag mode shows (a standard cursor identifier).
  static UINT CursorForMode(int mode);

  // The preview and all controls from the template.
  void ShowPageDetails();
  void SetPreview(bool shadow);
  void FillControls();

  CPageInfo m_template;
  CPagePreviewWnd m_preview;
  CComboBox m_form;
  CComboBox m_orientation;
  CSpinButtonCtrl m_spins[6];
  CString m_name;
  int m_nGuard = 0;
  int m_nDragMode = 0;
  bool m_bCapturing = false;

 private:
  int* FieldOf(UINT editId);
  void WriteValue(UINT editId, int value);
  void SetSpinFor(UINT editId, int value);
  // Preview coordinates of a dialog point; false outside the preview.
  bool ToPreview(CPoint dialogPoint, CPoint& previewPoint);
  void DragTo(CPoint pagePoint);
};
