// Print preview of the score window under the private X server: the view
// itself shows the pages at 50 % in page view and hand mode with the image
// pane closed and the preview tool-bar layout, and the return puts back the
// image pane's height, the zoom, the view mode, the palette tool and the
// scroll position. An edit that breaks the score's synchronisation with its
// page images during the preview opens the magnifier on return in place of
// the image pane. The rulers carry the four page-fitting markers only for a
// part fitted to its paper, and a released marker moves that margin as one
// undo step. The preview is kept as print-preview.png in the build folder,
// with moved margins as print-preview-margins.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/CEMFFrame.h"
#include "app/CMainFrame.h"
#include "app/COrkenna4Doc.h"
#include "app/COrkenna4View.h"
#include "app/tests/RunningApplication.h"
#include "app/tests/ScoreWindowSteps.h"
#include "editing/CScoreContext.h"
#include "editing/CZoomWnd.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CStatusBarMac.h"
#include "layout/CQVFPage.h"
#include "operations/CUndoManager.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/View.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"

using test_support::pumpUntil;

namespace {


// Rows where dark pixels run across a quarter of the width: staff lines
// (a page at 50 % is under a third of the window wide).
std::vector<int> LineRows(const std::vector<uint8_t>& px, int w, int h) {
  std::vector<int> rows;
  for (int y = COrkenna4View::kRulerStrip; y < h; ++y) {
    int run = 0, best = 0;
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &px[(size_t(y) * w + x) * 4];
      run = p[0] < 100 && p[1] < 100 && p[2] < 100 ? run + 1 : 0;
      best = std::max(best, run);
    }
    if (best > w / 4 && (rows.empty() || rows.back() != y - 1)) rows.push_back(y);
  }
  return rows;
}

class PrintPreview : public SplitSampleWindow {
 protected:
  // The staff-line rows of the score pane drawn afresh; the picture kept
  // under the name given.
  std::vector<int> Rows(const char* png) {
    const int before = score->GetPaintedCount();
    score->Invalidate(TRUE);
    EXPECT_TRUE(pumpUntil([&] { return score->GetPaintedCount() > before; }));
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(score->PlatformView()->capture(&px, &w, &h));
    if (png != nullptr) {
      EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/" + png, px.data(), w, h, size_t(w) * 4));
    }
    return LineRows(px, w, h);
  }
  // A page image on page 1 and the image pane open at a third of the window.
  void SplitWithImage() {
    const std::string scan = std::string(ORKENNA_SHARED_TESTDATA) + "/tiff/miniswhite-1c-1b.tiff";
    doc->GetScore()->AssociateImage(0, 0, scan.c_str(), 1);
    doc->UpdateAllViews(nullptr, 3, nullptr);
    CRect client;
    frame->GetSplitter().GetClientRect(&client);
    frame->GetSplitter().Split(client.Height() / 3);
  }
  int Layout() {
    auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    return main != nullptr ? main->GetToolbarsLayoutType() : -2;
  }

};

}  // namespace

TEST_F(PrintPreview, ThePreviewShowsThePagesAtHalfSizeAndTheReturnPutsTheWindowBack) {
  ASSERT_NEAR(score->GetEffectiveZoom(), 100.0, 1e-9);
  const std::vector<int> at100 = Rows(nullptr);
  ASSERT_GE(at100.size(), 5u);
  SplitWithImage();
  CEMFSplitter& s = frame->GetSplitter();
  const int imageHeight = s.GetImagePaneLength();
  ASSERT_GT(imageHeight, 0);
  CScore* sc = doc->GetScore();
  score->OnRangeZoom(40280);  // 200 per cent
  sc->SwitchToView(1);
  thePal.Flags(0xFFFFFFFFu, PAL_SELECT_MODE);
  score->OnHScroll2(5, 40);
  score->OnVScroll2(5, 300);
  const double zoom = score->GetZoom();
  const int scrollH = score->GetScrollPos2(0), scrollV = score->GetScrollPos2(1);
  CTestCmdUI probe;
  score->OnUpdateFilePrintPreview(&probe);
  EXPECT_TRUE(probe.m_bEnabled);

  // Entered through the image pane, which hands it to the score pane.
  image->SendMessage(WM_COMMAND, COrkenna4View::ID_PRINT_PREVIEW, 0);
  ASSERT_TRUE(score->IsInPrintPreview());
  EXPECT_FALSE(image->IsInPrintPreview());
  EXPECT_TRUE(score->GetContext()->IsInPrintPreview());
  EXPECT_EQ(s.GetImagePaneLength(), 0) << "the image pane closes";
  EXPECT_NEAR(score->GetEffectiveZoom(), 50.0, 1e-9);
  EXPECT_EQ(sc->GetViewMode(), 0);
  EXPECT_TRUE(thePal.IsSet(PAL_HAND_MODE) && !thePal.IsSet(PAL_SELECT_MODE)) << "hand mode alone";
  EXPECT_EQ(Layout(), 4);
  score->OnUpdateFilePrintPreview(&probe);
  EXPECT_FALSE(probe.m_bEnabled);
  score->SetScrollPosition(CPoint(0, 0));
  const std::vector<int> preview = Rows("print-preview.png");
  ASSERT_GE(preview.size(), 5u);
  // A staff's four spaces at half their height at 100 %.
  EXPECT_NEAR(preview[4] - preview[0], (at100[4] - at100[0]) / 2.0, 1.5);
  // Activating the view again keeps the preview's tool bars; the status
  // bar offers the page-view buttons but not new page or long view.
  score->OnActivateView(TRUE, score, nullptr);
  EXPECT_EQ(Layout(), 4);
  CStatusBarMac* bar = frame->m_pStatusBarMac;
  ASSERT_NE(bar, nullptr);
  auto disabled = [&] {
    return std::vector<bool>(bar->m_bDisabled, bar->m_bDisabled + CStatusBarMac::kButtons);
  };
  EXPECT_EQ(disabled(), (std::vector<bool>{true, false, false, false, true}));
  EXPECT_EQ(bar->m_nViewMode, 0);

  score->SendMessage(WM_COMMAND, COrkenna4View::ID_RETURN_FROM_PREVIEW, 0);
  EXPECT_FALSE(score->IsInPrintPreview());
  EXPECT_EQ(score->GetPreviewState(), nullptr);
  EXPECT_NEAR(s.GetImagePaneLength(), imageHeight, 1);
  EXPECT_DOUBLE_EQ(score->GetZoom(), zoom);
  EXPECT_DOUBLE_EQ(image->GetZoom(), zoom);
  EXPECT_EQ(sc->GetViewMode(), 1);
  EXPECT_TRUE(thePal.IsSet(PAL_SELECT_MODE) && !thePal.IsSet(PAL_HAND_MODE)) << "the tool again";
  EXPECT_EQ(score->GetScrollPos2(0), scrollH);
  EXPECT_EQ(score->GetScrollPos2(1), scrollV);
  EXPECT_EQ(Layout(), 1);
  EXPECT_EQ(disabled(), std::vector<bool>(CStatusBarMac::kButtons, false));
  EXPECT_EQ(bar->m_nViewMode, 1);
  score->OnUpdateFilePrintPreview(&probe);
  EXPECT_TRUE(probe.m_bEnabled);
  // Without a preview the return changes nothing but the tool bars.
  score->OnReturnFromPrintPreview();
  EXPECT_DOUBLE_EQ(score->GetZoom(), zoom);
  EXPECT_NEAR(s.GetImagePaneLength(), imageHeight, 1);
}

TEST_F(PrintPreview, AnEditThatBreaksTheImageSynchronisationOpensTheMagnifierOnReturn) {
  SplitWithImage();
  CScore* sc = doc->GetScore();
  sc->SetScoreParamDirect(SCORE_PAGE_IMAGE_SYNC, 1);
  ASSERT_FALSE(theZoomWnd.IsActive());
  score->OnFilePrintPreview();
  score->BeginScoreModify();
  sc->SetScoreParamDirect(SCORE_PAGE_IMAGE_SYNC, 0);
  score->FinishScoreModify(true);
  EXPECT_FALSE(theZoomWnd.IsActive()) << "not during the preview";
  ASSERT_NE(score->GetPreviewState(), nullptr);
  EXPECT_TRUE(score->GetPreviewState()->bMagnifierPending);
  score->OnReturnFromPrintPreview();
  EXPECT_TRUE(theZoomWnd.IsActive());
  EXPECT_EQ(frame->GetSplitter().GetImagePaneLength(), 0) << "the magnifier in place of the image pane";
  score->SendMessage(WM_COMMAND, CZoomWnd::ID_ZOOMWND_TOGGLE, 0);
}

// In print preview the rulers carry the page's four margins only when the
// part's pages are fitted to the paper (template mode 5); a released marker
// moves its margin to where it was let go, as one undo step.
TEST_F(PrintPreview, ThePageFittingMarkersMoveTheMarginsOfAFittedPage) {
  CScore* sc = doc->GetScore();
  CScoreContext* ctx = score->GetContext();
  ASSERT_NE(ctx, nullptr);
  score->OnFilePrintPreview();
  ASSERT_TRUE(ctx->Validate());
  EXPECT_TRUE(score->GetHorzRuler().Positions().empty() && score->GetVertRuler().Positions().empty())
      << "no markers for pages laid out by position";

  CPart* part = ctx->GetPart();
  CPageInfoManager fitted = part->GetPageTemplates();
  fitted.AppendRecognizedPageInfo(fitted.GetPageTemplate(0));
  fitted.m_mode = 5;
  part->SetPageTemplatesDirect(fitted);
  sc->RearrangePages(nullptr);
  score->UpdateAllViews();
  ASSERT_TRUE(ctx->Validate());

  auto markerAt = [](CQZRuler& r, UINT id) {
    for (const CQZRulerPos& p : r.Positions())
      if (p.m_nID == id) return p.m_nPos;
    return -1;
  };
  CUndoManager* undo = doc->GetUndoManager();
  struct Marker {
    UINT id;
    bool vertical;
    int move;  // layout units; inwards for each margin
    int (*margin)(CQVFPage*);
  } markers[] = {
      {2048, true, 600, [](CQVFPage* p) { return p->m_nTopMargin; }},
      {2304, true, -900, [](CQVFPage* p) { return p->m_nHeight - p->m_nBottomMargin; }},
      {3072, false, 450, [](CQVFPage* p) { return p->m_nLeftMargin; }},
      {3328, false, -300, [](CQVFPage* p) { return p->m_nWidth - p->m_nRightMargin; }},
  };
  for (const Marker& m : markers) {
    CQZRuler& ruler = m.vertical ? score->GetVertRuler() : score->GetHorzRuler();
    const int pos = markerAt(ruler, m.id);
    ASSERT_EQ(pos, m.margin(ctx->GetPage())) << m.id;
    const int steps = undo->GetUndoStackLength();
    score->OnRulerChange(int(m.id), pos + m.move);
    ASSERT_TRUE(ctx->Validate());
    EXPECT_EQ(m.margin(ctx->GetPage()), pos + m.move) << m.id;
    EXPECT_EQ(markerAt(ruler, m.id), pos + m.move) << m.id;
    EXPECT_EQ(undo->GetUndoStackLength(), steps + 1) << m.id;
  }
  score->SetScrollPosition(CPoint(0, 0));
  Rows("print-preview-margins.png");
  // Back out of the preview: the line markers again, no fitting markers.
  score->OnReturnFromPrintPreview();
  score->UpdateAllViews();
  EXPECT_EQ(markerAt(score->GetVertRuler(), 2048), -1);
}
