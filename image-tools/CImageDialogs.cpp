/*
 * Runs the rotation, threshold and image information dialogs, each moving its members to and from
 * its controls through DoDataExchange. A threshold dialog shows the slider level as a percentage
 * and returns the level through m_nThreshold, which AskThreshold passes on only after OK. The
 * information dialog describes either a page object or a bare image, neither of which it owns. Its
 * unit buttons, SetUnit and OnInitDialog all end in SetInfoData, which turns the bitmap header
 * into texts through FiguresFor. The unit is remembered in the hidden properties when an owner for
 * them exists.
 */
#include "image-tools/CImageDialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/windows/CDataExchange.h"
#include "framework/windows/CScrollBar.h"
#include "imaging/CGear.h"
#include "imaging/ImgConvert.h"
#include "imaging/ImgEdit.h"
#include "imaging/ImgFile.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"

namespace {

constexpr int IDC_ANGLE = 1152;
constexpr int IDC_OPTION = 1056;
constexpr int IDC_SLIDER = 1156;
constexpr int IDC_DESCRIPTION = 2033;
constexpr int IDC_ALL_PAGES = 1158;
constexpr int IDC_PERCENT = 2178;
constexpr int IDC_INFO_PREVIEW = 1119;
// These ids must stay consecutive and in the order of EnumIIUnit, because the unit is the checked
// id minus IDC_UNIT_FIRST: 1058 gives 2, millimetres. The value 1056 also serves the rotation
// dialog, which is a separate window, so the two do not clash.
constexpr int IDC_UNIT_FIRST = 1056;
constexpr int IDC_UNIT_LAST = 1058;
constexpr int IDP_INFO_UNIT = 193;

CString Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

CString Whole(long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%ld", value);
  return text;
}

}  // namespace

void CRotateDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_ANGLE, m_dAngle);
  DDX_Radio(pDX, IDC_OPTION, m_nOption);
}

IMPLEMENT_DYNAMIC(CThresholdDlg, CDialog)

BEGIN_MESSAGE_MAP(CThresholdDlg, CDialog)
  ON_WM_HSCROLL()
  ON_COMMAND(CThresholdDlg::IDC_PREVIEW, OnBnClickedPreviewButton)
END_MESSAGE_MAP()

void CThresholdDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Control(pDX, IDC_SLIDER, m_slider);
  DDX_Slider(pDX, IDC_SLIDER, m_nThreshold);
  DDX_Check(pDX, IDC_ALL_PAGES, m_nAllPages);
}

BOOL CThresholdDlg::OnInitDialog() {
  // The rectangle has a width only after the preview button stored it, so a dialog run again from
  // the same object reappears where the user left it.
  if (m_rectWindow.Width() > 0) MoveWindow(&m_rectWindow);
  if (!m_bShowDescription)
    if (CWnd* text = GetDlgItem(IDC_DESCRIPTION)) text->ShowWindow(SW_HIDE);
  if (!m_bShowAllPages)
    if (CWnd* box = GetDlgItem(IDC_ALL_PAGES)) box->ShowWindow(SW_HIDE);
  CDialog::OnInitDialog();
  // The range must be in place before UpdateData puts m_nThreshold on the slider, since a slider
  // clamps its position to its current range.
  m_slider.SetRange(0, 255);
  UpdateData(FALSE);
  SetDisplayedValue(m_nThreshold);
  return TRUE;
}

void CThresholdDlg::OnHScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) {
  CWnd* slider = GetDlgItem(IDC_SLIDER);
  if (!pScrollBar || !slider || pScrollBar->GetSafeHwnd() != slider->GetSafeHwnd()) return;
  // Codes 4 and 5 are the thumb messages, the only ones for which Windows passes a position in
  // nPos; for arrows, page steps and the rest the slider itself is asked. Only the percentage text
  // changes here, and m_nThreshold waits for UpdateData.
  SetDisplayedValue(nSBCode == 4 || nSBCode == 5 ? nPos : m_slider.GetPos());
}

// The division truncates: 128 gives 12800 / 255 = 50%, 254 still gives 99%, and only 255 reaches
// 100%.
CString CThresholdDlg::PercentText(int value) { return Whole(long(value * 100 / 255)) + "%"; }

void CThresholdDlg::SetDisplayedValue(int value) { SetDlgItemText(IDC_PERCENT, PercentText(value)); }

void CThresholdDlg::OnBnClickedPreviewButton() {
  // The level and the window position are stored before the dialog ends, so the caller can read
  // the level and run the same object again.
  UpdateData(TRUE);
  GetWindowRect(&m_rectWindow);
  EndDialog(IDC_PREVIEW);
}

int AskThreshold(int level) {
  CThresholdDlg dlg(level);
  dlg.m_bShowAllPages = FALSE;
  return dlg.DoModal() == IDOK ? dlg.m_nThreshold : level;
}

BEGIN_MESSAGE_MAP(CImageInfoDlg, CDialog)
  ON_COMMAND_RANGE(IDC_UNIT_FIRST, IDC_UNIT_LAST, OnRangeUnit)
END_MESSAGE_MAP()

void CImageInfoDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Control(pDX, IDC_INFO_PREVIEW, m_preview);
  DDX_Text(pDX, 1088, m_strName);
  DDX_Text(pDX, 1089, m_nPage);
  DDX_Text(pDX, 1090, m_strExtension);
  DDX_Text(pDX, 1091, m_strFolder);
  if (pDX->m_bSaveAndValidate) {
    const int checked = GetCheckedRadioButton(IDC_UNIT_FIRST, IDC_UNIT_LAST);
    // With no button checked the call returns 0, and the unit keeps its former value.
    if (checked >= IDC_UNIT_FIRST) m_nUnit = checked - IDC_UNIT_FIRST;
  } else {
    CheckRadioButton(IDC_UNIT_FIRST, IDC_UNIT_LAST, IDC_UNIT_FIRST + m_nUnit);
  }
}

// Splits "/scans/page.tif" into folder "/scans", name "page" and extension "TIF". A dot in first
// place does not start an extension, so ".tif" remains a name. The page number is stored as given,
// so callers pass the number to be shown.
void CImageInfoDlg::SetInfo(const char* path, int page) {
  CString p(path ? path : "");
  const int slash = p.ReverseFind('/');
  if (slash > 0) {
    m_strFolder = p.Left(slash);
    m_strName = p.Mid(slash + 1);
  } else {
    m_strFolder.Empty();
    m_strName = p;
  }
  const int dot = m_strName.ReverseFind('.');
  if (dot > 0) {
    m_strExtension = m_strName.Mid(dot + 1);
    m_strExtension.MakeUpper();
    m_strName = m_strName.Left(dot);
  } else {
    m_strExtension.Empty();
  }
  m_nPage = page;
}

void CImageInfoDlg::SetUnit(EnumIIUnit unit) {
  // Before the window exists the unit is only stored; afterwards the buttons are set first and the
  // figures follow.
  m_nUnit = unit;
  if (GetSafeHwnd()) {
    UpdateData(FALSE);
    SetInfoData();
  }
}

CImageInfoDlg::Figures CImageInfoDlg::FiguresFor(int unit, int w, int h, long xr, long yr) {
  // Resolutions arrive in pixels per metre and are rounded to dots per inch: 11811 x 0.0254 + 0.5
  // gives 300.
  const long dpiX = long(xr * 0.0254 + 0.5), dpiY = long(yr * 0.0254 + 0.5);
  Figures f;
  switch (unit) {
    case kInches:
      // A page without a resolution has no size in inches.
      f.width = dpiX > 0 ? Format("%.1f", double(w) / dpiX) : CString("-");
      f.height = dpiY > 0 ? Format("%.1f", double(h) / dpiY) : CString("-");
      f.xres = Whole(dpiX);
      f.yres = Whole(dpiY);
      break;
    case kMillimetres:
      // A width of 2480 pixels at 11811 per metre gives 210 mm, and the resolution becomes (11811
      // + 500) / 1000 = 12 pixels per millimetre.
      f.width = xr > 0 ? Whole(long(double(w) / xr * 1000 + 0.5)) : CString("-");
      f.height = yr > 0 ? Whole(long(double(h) / yr * 1000 + 0.5)) : CString("-");
      f.xres = Whole((xr + 500) / 1000);
      f.yres = Whole((yr + 500) / 1000);
      break;
    default:
      f.width = Whole(w);
      f.height = Whole(h);
      f.xres = Whole(dpiX);
      f.yres = Whole(dpiY);
      break;
  }
  return f;
}

IMGSTRUCT* CImageInfoDlg::DescribedImage() const { return m_pGear != nullptr ? m_pGear->m_pImage : m_pImage; }

void CImageInfoDlg::SetInfoData() {
  const IMGSTRUCT* image = DescribedImage();
  if (!image || !image->bitmapInfo) return;
  const BITMAPINFOHEADER& header = image->bitmapInfo->bmiHeader;
  // A bit count set by ShowImageInfo wins, because the image described there is a bilevel copy of
  // a page that may have been grey.
  SetDlgItemText(1093, Whole(m_nBitCount != 0 ? m_nBitCount : header.biBitCount));
  const Figures f = FiguresFor(m_nUnit, header.biWidth, header.biHeight, header.biXPelsPerMeter,
                               header.biYPelsPerMeter);
  SetDlgItemText(1094, f.width);
  SetDlgItemText(1096, f.height);
  SetDlgItemText(1098, f.xres);
  SetDlgItemText(1100, f.yres);
  // One row per unit, size label then resolution label. m_nUnit indexes it directly and so must
  // stay within 0 to 2.
  static const UINT labels[3][2] = {{24712, 24713}, {24714, 24713}, {24715, 24716}};
  CString size, resolution;
  size.LoadString(labels[m_nUnit][0]);
  resolution.LoadString(labels[m_nUnit][1]);
  SetDlgItemText(1095, size);
  SetDlgItemText(1097, size);
  SetDlgItemText(1099, resolution);
  SetDlgItemText(1101, resolution);
}

void CImageInfoDlg::OnRangeUnit(UINT id) {
  // The button is checked first because UpdateData reads the unit back from the buttons.
  CheckRadioButton(IDC_UNIT_FIRST, IDC_UNIT_LAST, int(id));
  UpdateData(TRUE);
  SetInfoData();
}

BOOL CImageInfoDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (DescribedImage() != nullptr) {
    if (m_pGear != nullptr)
      m_preview.SetPreviewImage(*m_pGear, false);
    else
      m_preview.SetPreviewImage(m_pImage);
    // The stored value is clamped to 0 to 2 because SetInfoData uses it as an index. It replaces a
    // unit chosen before the dialog opened.
    if (g_Properties.GetOwner())
      m_nUnit = std::max(0, std::min(2, g_Properties->GetHiddenPropertyValue_int(IDP_INFO_UNIT)));
    UpdateData(FALSE);
    SetInfoData();
  }
  return TRUE;
}

void CImageInfoDlg::OnOK() {
  // Fetches the unit from the buttons before it is stored; cancelling leaves the stored unit
  // alone.
  UpdateData(TRUE);
  if (g_Properties.GetOwner()) g_Properties->SetHiddenPropertyValue_int(IDP_INFO_UNIT, m_nUnit);
  CDialog::OnOK();
}

void CImageInfoDlg::ShowImageInfo(CString& path, int page) {
  if (path.IsEmpty()) return;
  WORD compression = 0;
  SETOFIMGSTRUCT* set = LoadMultipleImgComp(path, &compression);
  if (!set) return;
  IMGSTRUCT* copy = nullptr;
  int bitCount = 0;
  if (page >= 0 && page < GetNbImages(set)) {
    IMGSTRUCT* img = GetImage(set, page);
    bitCount = GetBitCount(img);
    copy = CreateImg();
    int r = IMG_ERR_MEMORY;
    // Grey pages are thresholded and bilevel ones copied; another depth yields no copy, and no
    // dialog appears.
    if (copy) r = bitCount > 1 && bitCount == 8 ? GRAYToBINARY(copy, img, BYTE(OptimalThreshold(img)))
                                                : (bitCount == 1 ? CopyImgstruct(copy, img) : IMG_ERR_UNSUPPORTED);
    if (r != IMG_OK && copy) {
      FreeImg(copy);
      copy = nullptr;
    }
  }
  // The copy stands on its own, so the whole set can go before the dialog opens. The copy itself
  // is freed only after DoModal, since the dialog merely points to it.
  FreeMultipleImg(set);
  if (!copy) return;
  CImageInfoDlg dlg;
  dlg.SetImg(copy);
  dlg.m_nBitCount = bitCount;
  dlg.SetInfo(path, page + 1);
  dlg.DoModal();
  FreeImg(copy);
}
