// The small dialogs of the image editor and the page dialogs: the rotation
// angle, the black-and-white threshold and the image information.
#pragma once

#include "framework/foundation/CRect.h"
#include "framework/foundation/CString.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CSliderCtrl.h"
#include "image-tools/CPreviewWnd.h"
#include "imaging/IMGSTRUCT.h"

// The rotation angle in degrees (text 1152) and whether the page keeps its
// size (option 0) or grows to hold the turned image (option 1, group 1056).
class CRotateDlg : public CDialog {
 public:
  enum { IDD = 11006 };
  CRotateDlg() : CDialog(IDD) {}
  void DoDataExchange(CDataExchange* pDX) override;
  double m_dAngle = 45.0;
  int m_nOption = 1;
};

// The threshold (0-255) that makes a grey page black and white: slider 1156,
// the level as a percentage in 2178, a description (2033), the all-pages box
// (1158) and a preview button (2012) that ends the dialog with 2012.
class CThresholdDlg : public CDialog {
  DECLARE_DYNAMIC(CThresholdDlg)
  DECLARE_MESSAGE_MAP()

 public:
  enum { IDD = 300, IDC_PREVIEW = 2012 };
  explicit CThresholdDlg(int threshold = 128) : CDialog(IDD), m_nThreshold(threshold) {}
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnHScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;
  void HideDescriptionText() { m_bShowDescription = FALSE; }
  // Shows "v%" with v = value x 100 / 255 in control 2178.
  void SetDisplayedValue(int value);
  // The percentage text of a level.
  static CString PercentText(int value);
  void OnBnClickedPreviewButton();

  int m_nThreshold;
  CSliderCtrl m_slider;
  BOOL m_bShowDescription = TRUE;
  BOOL m_bShowAllPages = TRUE;
  CRect m_rectWindow{0, 0, 0, 0};
  int m_nAllPages = 1;
};

// Runs the threshold dialog without the all-pages box, preset to level: the
// chosen level on OK, else level.
int AskThreshold(int level);

// What the image information dialog shows about one page: name, page,
// extension and folder of its file, its size, depth and resolution in the
// chosen unit, and a preview.
class CImageInfoDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum { IDD = 136 };
  enum EnumIIUnit { kPixels = 0, kInches = 1, kMillimetres = 2 };
  CImageInfoDlg() : CDialog(IDD) {}
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  // The page object whose image the dialog describes (not owned); the image
  // given before is dropped.
  void SetGear(CGear* gear) {
    m_pGear = gear;
    m_pImage = nullptr;
  }
  // The image the dialog describes (not owned); the page object given
  // before is dropped.
  void SetImg(IMGSTRUCT* image) {
    m_pImage = image;
    m_pGear = nullptr;
  }
  void SetInfo(const char* path, int page);
  void SetUnit(EnumIIUnit unit);
  EnumIIUnit GetUnit() const { return EnumIIUnit(m_nUnit); }
  // Fills the size, depth and resolution fields for the unit.
  void SetInfoData();
  void OnRangeUnit(UINT id);

  // The texts of the size and resolution fields: width, height, horizontal
  // and vertical resolution.
  struct Figures {
    CString width, height, xres, yres;
  };
  static Figures FiguresFor(int unit, int width, int height, long xPerMetre, long yPerMetre);

  // The information about page `page` (0-based) of an image file; nothing
  // for an empty path or a page the file does not have.
  static void ShowImageInfo(CString& path, int page);

  CPreviewWnd m_preview;
  CString m_strName;
  int m_nPage = 0;
  CString m_strExtension;
  CString m_strFolder;
  int m_nUnit = kPixels;
  CGear* m_pGear = nullptr;       // not owned
  IMGSTRUCT* m_pImage = nullptr;  // not owned
  int m_nBitCount = 0;            // 0: the image's own

 private:
  // The image described: the page object's when one is set.
  IMGSTRUCT* DescribedImage() const;
};
