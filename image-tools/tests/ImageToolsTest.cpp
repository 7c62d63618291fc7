// The shared image tools: the selection's grab zones and drags, the preview's
// reduction and ink shading, the inked-area search, and the rotate, threshold
// and information dialogs run as the user runs them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image-tools/CImageDialogs.h"
#include "image-tools/CImgSelection.h"
#include "image-tools/CPreviewWnd.h"
#include "imaging/CGear.h"
#include "imaging/IMGSTRUCT.h"
#include "platform/files/Bundle.h"
#include "platform/windows/Application.h"
#include "platform/events/EventLoop.h"
#include "platform/windows/ControlScript.h"

namespace {

const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

TEST(ImgSelection, PointsGrabTheZoneTheyLieIn) {
  const CImgSelection sel(CRect(100, 100, 200, 160));
  const struct {
    CPoint p;
    int mode;
  } cases[] = {
      {{150, 130}, CImgSelection::kInside},     {{96, 130}, CImgSelection::kLeft},
      {{95, 130}, CImgSelection::kNone},        // one pixel further out starts a new band
      {{103, 130}, CImgSelection::kLeft},       {{104, 130}, CImgSelection::kInside},
      {{199, 130}, CImgSelection::kRight},      {{150, 97}, CImgSelection::kTop},
      {{150, 163}, CImgSelection::kBottom},     {{97, 97}, CImgSelection::kTopLeft},
      {{202, 162}, CImgSelection::kBottomRight}, {{202, 98}, CImgSelection::kTopRight},
      {{98, 162}, CImgSelection::kBottomLeft},  {{300, 300}, CImgSelection::kNone},
  };
  for (const auto& c : cases) EXPECT_EQ(sel.DetermineMode(c.p), c.mode) << c.p.x << "," << c.p.y;
  EXPECT_EQ(CImgSelection().DetermineMode(CPoint(0, 0)), CImgSelection::kNone);
}

TEST(ImgSelection, DragsMoveAndResizeAndAClickLeavesAnEmptySelection) {
  const struct {
    int mode;
    CPoint from, to;
    CRect result;
  } cases[] = {
      {CImgSelection::kInside, {150, 130}, {160, 120}, {110, 90, 210, 150}},
      {CImgSelection::kLeft, {100, 130}, {80, 0}, {80, 100, 200, 160}},
      {CImgSelection::kTopRight, {200, 100}, {250, 50}, {100, 50, 250, 160}},
      {CImgSelection::kBottomLeft, {100, 160}, {90, 170}, {90, 100, 200, 170}},
      // A corner dragged past the opposite one: normalised at the end.
      {CImgSelection::kBottomRight, {200, 160}, {50, 60}, {50, 60, 100, 100}},
  };
  for (const auto& c : cases) {
    CImgSelection sel(CRect(100, 100, 200, 160));
    EXPECT_EQ(sel.Begin(c.from, nullptr, c.mode, 7), c.mode);
    EXPECT_EQ(sel.DetermineMode(CPoint(0, 0)), c.mode);  // the drag keeps its mode
    sel.Update(c.to);
    EXPECT_TRUE(sel.End(TRUE));
    EXPECT_EQ(sel.m_rect, c.result) << c.mode;
    EXPECT_EQ(sel.m_nHitMode, 0);
    EXPECT_EQ(sel.m_dwFlag, 7u);
  }
  CImgSelection click(CRect(10, 10, 50, 50));
  EXPECT_EQ(click.Begin(CPoint(30, 40), nullptr, CImgSelection::kNone, 0), CImgSelection::kBottomRight);
  EXPECT_FALSE(click.End(TRUE));
  EXPECT_EQ(click.m_rect, CRect(30, 40, 30, 40));
}

// A preview control whose client area the test sets.
class SizedPreview : public CPreviewWnd {
 public:
  CSize m_client{0, 0};

 protected:
  CSize ClientSize() override { return m_client; }
};

// A bilevel image of w x h with the given black rectangles.
IMGSTRUCT* Page(int w, int h, const std::vector<CRect>& ink) {
  IMGSTRUCT* img = NewImgBW(h, w);
  for (const CRect& r : ink)
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) GetLine(img, y)[x >> 3] |= BYTE(0x80 >> (x & 7));
  return img;
}

TEST(PreviewWnd, TheReductionFitsThePageAndAnEmptyAreaChangesNothing) {
  const struct {
    int w, h, cw, ch, factor;
  } cases[] = {
      {2480, 3508, 160, 220, 16}, {100, 100, 200, 200, 1}, {1000, 100, 100, 100, 10},
      {1100, 100, 100, 100, 11},  {2480, 3508, 0, 220, 0},  {2480, 3508, 160, 0, 0},
  };
  for (const auto& c : cases) {
    const int f = CPreviewWnd::ReductionFactor(c.w, c.h, c.cw, c.ch);
    EXPECT_EQ(f, c.factor) << c.w << "x" << c.h << " in " << c.cw << "x" << c.ch;
    if (f > 0) {
      EXPECT_LE(c.w / f, c.cw);
      EXPECT_LE(c.h / f, c.ch);
    }
  }
  // A control without a client area: no preview, no division by zero.
  IMGSTRUCT* page = Page(64, 64, {{0, 0, 8, 8}});
  SizedPreview preview;
  preview.m_nFactor = 3;
  EXPECT_FALSE(preview.CalculateDisplayBitmapSize(page));
  EXPECT_FALSE(preview.SetPreviewImage(page));
  EXPECT_EQ(preview.m_nFactor, 3);
  preview.m_client = CSize(16, 16);
  EXPECT_TRUE(preview.SetPreviewImage(page));
  EXPECT_EQ(preview.m_nFactor, 4);
  EXPECT_EQ(preview.m_nDisplayWidth, 16);
  // The same page held by a page object, and an empty page object.
  CGear gear;
  ASSERT_EQ(gear.Copy(&page), 0);
  SizedPreview fromGear;
  fromGear.m_client = CSize(32, 32);
  EXPECT_TRUE(fromGear.SetPreviewImage(gear, true));
  EXPECT_EQ(fromGear.m_nFactor, 2);
  EXPECT_EQ(fromGear.m_nDisplayWidth, 32);
  ASSERT_NE(fromGear.m_pPage, nullptr);  // fitted: the control keeps its copy
  CGear empty;
  EXPECT_FALSE(fromGear.SetPreviewImage(empty, true));
  EXPECT_FALSE(fromGear.m_bHasBitmap);
  FreeImg(page);
}

TEST(PreviewWnd, BlocksWithLittleInkStillShowDark) {
  // 8 x 4 pixels in 2 x 2 blocks: full, a quarter, none, and half inked.
  IMGSTRUCT* page = Page(8, 4, {{0, 0, 2, 2}, {2, 0, 3, 1}, {6, 0, 8, 1}});
  InvertImg(page);  // the preview counts clear bits as ink
  const std::vector<BYTE> grey = CPreviewWnd::PreviewPixels(page->bits, 8, 4, 2);
  FreeImg(page);
  ASSERT_EQ(grey.size(), 8u);
  // raw 255, 63, 0, 127 against the darkest 255.
  EXPECT_EQ(grey[0], 0);
  EXPECT_EQ(grey[1], 255 - int((1 - (1 - 63 / 255.0) * (1 - 63 / 255.0)) * 255));
  EXPECT_EQ(grey[2], 255);
  EXPECT_EQ(grey[3], 255 - int((1 - (1 - 127 / 255.0) * (1 - 127 / 255.0)) * 255));
  EXPECT_LT(grey[1], 255 - 63);  // a quarter inked shows darker than its share of ink
  for (size_t i = 4; i < 8; ++i) EXPECT_EQ(grey[i], 255);
}

TEST(PreviewWnd, TheInkedAreaLeavesOutBlankAndSolidEdgesAndThinRules) {
  const int w = 640, h = 640;  // margin 20, factor 1
  // A block of print: bars 2 pixels wide every 6 pixels, rows 200 to 399.
  std::vector<CRect> print;
  for (int x = 160; x < 480; x += 6) print.push_back(CRect(x, 200, x + 2, 400));
  std::vector<CRect> bordered = print;
  bordered.push_back(CRect(0, 0, 16, h));  // a black scanner border on the left
  std::vector<CRect> ruled = print;
  ruled.push_back(CRect(160, 100, 480, 104));  // a rule of 4 rows above the print
  // Each search keeps the 7th row of a run from either end and the start of
  // the first and last inked column group; it runs twice, then the margin
  // is added.
  const CRect printArea(160 - 20, 212 - 20, 464 + 20, 386 + 20);
  const struct {
    const char* what;
    std::vector<CRect> ink;
    CRect area;
    bool sidesOnly;  // rows holding the border qualify: only the sides are checked
  } cases[] = {
      {"blank", {}, {0, 0, w - 1, h - 1}, false},
      {"print", print, printArea, false},
      {"border", bordered, printArea, true},
      {"rule", ruled, printArea, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    IMGSTRUCT* page = Page(w, h, c.ink);
    SizedPreview preview;
    preview.m_client = CSize(w, h);
    ASSERT_TRUE(preview.SetPreviewImage(&page, true));
    CRect area;
    EXPECT_TRUE(preview.GetImageRect(area));
    const std::string got = std::to_string(area.left) + "," + std::to_string(area.top) + "," +
                            std::to_string(area.right) + "," + std::to_string(area.bottom);
    if (c.sidesOnly) {
      EXPECT_EQ(area.left, c.area.left) << got;
      EXPECT_EQ(area.right, c.area.right) << got;
    } else {
      EXPECT_EQ(area, c.area) << got;
    }
    FreeImg(page);
  }
}

TEST(ImageDialogTexts, LevelsPercentagesUnitsAndNames) {
  const struct {
    int level;
    const char* text;
  } levels[] = {{0, "0%"}, {128, "50%"}, {255, "100%"}, {1, "0%"}};
  for (const auto& l : levels) EXPECT_EQ(CThresholdDlg::PercentText(l.level), CString(l.text)) << l.level;

  const long dpm300 = 11811;  // 300 dpi in pixels per metre
  const struct {
    int unit;
    const char *width, *height, *xres, *yres;
  } units[] = {
      {CImageInfoDlg::kPixels, "2480", "3508", "300", "300"},
      {CImageInfoDlg::kInches, "8.3", "11.7", "300", "300"},
      {CImageInfoDlg::kMillimetres, "210", "297", "12", "12"},
  };
  for (const auto& u : units) {
    const auto f = CImageInfoDlg::FiguresFor(u.unit, 2480, 3508, dpm300, dpm300);
    EXPECT_EQ(f.width, CString(u.width)) << u.unit;
    EXPECT_EQ(f.height, CString(u.height)) << u.unit;
    EXPECT_EQ(f.xres, CString(u.xres)) << u.unit;
    EXPECT_EQ(f.yres, CString(u.yres)) << u.unit;
  }
  // A page without a resolution has no size in inches or millimetres.
  EXPECT_EQ(CImageInfoDlg::FiguresFor(CImageInfoDlg::kMillimetres, 100, 100, 0, 0).width, CString("-"));
  EXPECT_EQ(CImageInfoDlg::FiguresFor(CImageInfoDlg::kInches, 100, 100, 0, 0).width, CString("-"));

  const struct {
    const char *path, *folder, *name, *extension;
  } names[] = {
      {"/scores/op. 3/page.tif", "/scores/op. 3", "page", "TIF"},
      {"page.bmp", "", "page", "BMP"},
      {"/a/.hidden", "/a", ".hidden", ""},
      {"/top", "", "/top", ""},
  };
  for (const auto& n : names) {
    CImageInfoDlg dlg;
    dlg.SetInfo(n.path, 2);
    EXPECT_EQ(dlg.m_strFolder, CString(n.folder)) << n.path;
    EXPECT_EQ(dlg.m_strName, CString(n.name)) << n.path;
    EXPECT_EQ(dlg.m_strExtension, CString(n.extension)) << n.path;
    EXPECT_EQ(dlg.m_nPage, 2);
  }
}

class ImageDialogRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
  }
};

TEST_F(ImageDialogRunTest, TheRotateDialogGivesTheTypedChoices) {
  const plat::FourCC radio = plat::fourCC("RBut"), button = plat::fourCC("Bton");
  const struct {
    int32_t radioID;
    int32_t buttonID;
    INT_PTR result;
    int option;
  } cases[] = {{1057, IDOK, IDOK, 0}, {1058, IDOK, IDOK, 1}, {1057, IDCANCEL, IDCANCEL, 1}};
  for (const auto& c : cases) {
    CRotateDlg dlg;
    plat::ControlScript script({{plat::ControlScript::kClick, radio, c.radioID},
                                {plat::ControlScript::kClick, button, c.buttonID}});
    EXPECT_EQ(dlg.DoModal(), c.result);
    EXPECT_EQ(script.performed(), 2u);
    EXPECT_EQ(dlg.m_nOption, c.option) << c.radioID;
    EXPECT_DOUBLE_EQ(dlg.m_dAngle, 45.0);
  }
}

TEST_F(ImageDialogRunTest, TheThresholdDialogEndsWithItsPreviewButtonOrOK) {
  const plat::FourCC box = plat::fourCC("CBox"), button = plat::fourCC("Bton");
  {
    CThresholdDlg dlg(77);
    plat::ControlScript script({{plat::ControlScript::kClick, box, 1158},
                                {plat::ControlScript::kClick, button, CThresholdDlg::IDC_PREVIEW}});
    EXPECT_EQ(dlg.DoModal(), CThresholdDlg::IDC_PREVIEW);
    EXPECT_EQ(dlg.m_nThreshold, 77);
    EXPECT_EQ(dlg.m_nAllPages, 0);
    EXPECT_GT(dlg.m_rectWindow.Width(), 0);  // where the dialog stood, for the next run
  }
  {
    plat::ControlScript script({{plat::ControlScript::kClick, button, IDOK}});
    EXPECT_EQ(AskThreshold(200), 200);
  }
  {
    plat::ControlScript script({{plat::ControlScript::kClick, button, IDCANCEL}});
    EXPECT_EQ(AskThreshold(33), 33);
  }
}

// The information dialog describes what it was given last: the page object
// (the image library's information call gives its own) or a bare image.
TEST_F(ImageDialogRunTest, TheInformationDialogDescribesWhatItWasGivenLast) {
  CGear gear, other;
  ASSERT_EQ(gear.CreateEmpty(2480, 3508, 1), 0);
  ASSERT_EQ(other.CreateEmpty(1000, 500, 1), 0);
  for (CGear* g : {&gear, &other}) {
    g->m_pImage->bitmapInfo->bmiHeader.biXPelsPerMeter = CGear::ConvertDPItoPPM(g == &gear ? 300 : 200);
    g->m_pImage->bitmapInfo->bmiHeader.biYPelsPerMeter = CGear::ConvertDPItoPPM(g == &gear ? 300 : 200);
  }
  const struct {
    const char* name;
    bool gearLast;
    const char *width, *height, *resolution;
  } cases[] = {
      {"the page object after an image", true, "2480", "3508", "300"},
      {"an image after the page object", false, "1000", "500", "200"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CImageInfoDlg dlg;
    if (c.gearLast) {
      dlg.SetImg(other.m_pImage);
      dlg.SetGear(&gear);
    } else {
      dlg.SetGear(&gear);
      dlg.SetImg(other.m_pImage);
    }
    // Read once the dialog shows, then closed.
    struct Reading {
      CString width, height, resolution;
      bool read = false;
    } reading;
    plat::EventLoopTimerRef timer = plat::EventLoop::main()->installTimer(
        0.05, 0.05,
        [](plat::EventLoopTimerRef, void* data) {
          auto* r = static_cast<Reading*>(data);
          for (CDialog* d = CDialog::GetFirstDialog(); d != nullptr && !r->read; d = d->GetNextDialog())
            if (auto* info = dynamic_cast<CImageInfoDlg*>(d); info != nullptr && info->GetSafeHwnd() != nullptr) {
              info->GetDlgItemText(1094, r->width);
              info->GetDlgItemText(1096, r->height);
              info->GetDlgItemText(1098, r->resolution);
              r->read = true;
              info->EndDialog(IDCANCEL);
            }
        },
        &reading);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    plat::EventLoop::removeTimer(timer);
    ASSERT_TRUE(reading.read);
    EXPECT_EQ(reading.width, CString(c.width));
    EXPECT_EQ(reading.height, CString(c.height));
    EXPECT_EQ(reading.resolution, CString(c.resolution));
  }
}

}  // namespace
