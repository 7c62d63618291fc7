// The score window of the running application, under the private X server:
// a native score opens in a splitter frame whose image pane is closed, the
// score pane draws the laid-out pages at its zoom (staff lines twice as far
// apart at 200 %), with part, page, size and zoom in the status bar; while
// the document is busy only the desk and the busy text show until timer 6
// sees the end; timer 1 ticks the document's autosave from each pane; the
// arrangements keep each view's role, the view-mode marks follow the image
// pane's share, and scrolling is mirrored along the shared axis only; a page
// image shows its ink in the image pane. The window at 100 % and 200 % is
// kept as score-window-100.png and score-window-200.png in the build folder,
// the image pane as score-window-image.png.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/CEMFFrame.h"
#include "app/COrkenna4Doc.h"
#include "app/COrkenna4View.h"
#include "app/tests/RunningApplication.h"
#include "editing/CScoreContext.h"
#include "framework/drawing/CBitmap.h"
#include "framework/windows/CScrollBar.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/View.h"
#include "score-model/structure/CScore.h"

using test_support::pumpUntil;

namespace {

const std::string kSample = std::string(ORKENNA_APP_DIR) + "/Resources/samples/sample-score.qvf";

struct Capture {
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  bool Dark(int x, int y) const {
    const uint8_t* p = &px[(size_t(y) * w + x) * 4];
    return p[0] < 100 && p[1] < 100 && p[2] < 100;
  }
  // Rows below the ruler strip where dark pixels run across at least a
  // third of the width: the staff lines.
  std::vector<int> LineRows() const {
    std::vector<int> rows;
    for (int y = COrkenna4View::kRulerStrip; y < h; ++y) {
      int run = 0, best = 0;
      for (int x = 0; x < w; ++x) {
        run = Dark(x, y) ? run + 1 : 0;
        best = std::max(best, run);
      }
      if (best > w / 3 && (rows.empty() || rows.back() != y - 1)) rows.push_back(y);
    }
    return rows;
  }
  int DarkBelow(int top) const {
    int n = 0;
    for (int y = top; y < h; ++y)
      for (int x = 0; x < w; ++x) n += Dark(x, y) ? 1 : 0;
    return n;
  }
};

// A 1-bit page of a portable bitmap file (P4: 1 = ink), row by row.
struct InkMap {
  int w = 0, h = 0;
  std::vector<bool> ink;
  bool At(int x, int y) const { return ink[size_t(y) * w + x]; }
  // Ink or paper all round: a pixel that stays what it is when scaled.
  bool Uniform(int x, int y) const {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (At(x + dx, y + dy) != At(x, y)) return false;
    return true;
  }
  static InkMap Read(const std::string& path) {
    InkMap m;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    in >> magic >> m.w >> m.h;
    in.get();
    if (magic != "P4" || m.w <= 0 || m.h <= 0 || m.w > 4096 || m.h > 4096) return InkMap();
    const size_t rowBytes = size_t(m.w + 7) / 8;
    std::vector<char> row(rowBytes);
    for (int y = 0; y < m.h && in.read(row.data(), std::streamsize(rowBytes)); ++y)
      for (int x = 0; x < m.w; ++x) m.ink.push_back((uint8_t(row[size_t(x) / 8]) & (0x80 >> (x % 8))) != 0);
    if (m.ink.size() != size_t(m.w) * m.h) return InkMap();
    return m;
  }
};

class ScoreWindow : public RunningApplication {
 protected:
  void SetUp() override {
    RunningApplication::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    doc = dynamic_cast<COrkenna4Doc*>(app->OpenDocumentFile(kSample.c_str()));
    ASSERT_NE(doc, nullptr);
    POSITION pos = doc->GetFirstViewPosition();
    auto* first = dynamic_cast<COrkenna4View*>(doc->GetNextView(pos));
    ASSERT_NE(first, nullptr);
    frame = dynamic_cast<CEMFFrame*>(first->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    CEMFSplitter& s = frame->GetSplitter();
    ASSERT_EQ(s.GetCount(), 2);
    image = dynamic_cast<COrkenna4View*>(s.GetPane(0));
    score = dynamic_cast<COrkenna4View*>(s.GetPane(1));
    ASSERT_NE(image, nullptr);
    ASSERT_NE(score, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return score->GetPaintedCount() > 0; }));
  }
  // The score pane drawn afresh and captured.
  Capture Shot() {
    const int before = score->GetPaintedCount();
    score->Invalidate(TRUE);
    EXPECT_TRUE(pumpUntil([&] { return score->GetPaintedCount() > before; }));
    Capture c;
    EXPECT_TRUE(score->PlatformView()->capture(&c.px, &c.w, &c.h));
    return c;
  }

  COrkenna4Doc* doc = nullptr;
  CEMFFrame* frame = nullptr;
  COrkenna4View* image = nullptr;
  COrkenna4View* score = nullptr;
};

}  // namespace

TEST_F(ScoreWindow, AScoreOpensInTheScorePaneDrawnAtItsZoomWithItsStatus) {
  EXPECT_TRUE(image->IsImagePane());
  EXPECT_FALSE(score->IsImagePane());
  EXPECT_EQ(frame->CheckedViewMode(), UINT(CEMFFrame::ID_VIEW_QVF_ONLY)) << "no page images: the score alone";
  EXPECT_EQ(std::string(score->GetStatusText(1)), "Part 1 of 1");
  EXPECT_EQ(std::string(score->GetStatusText(2)), "Page 1 of 2");
  EXPECT_EQ(std::string(score->GetStatusText(10)), "100%");

  const Capture at100 = Shot();
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/score-window-100.png", at100.px.data(), at100.w,
                             at100.h, size_t(at100.w) * 4));
  const std::vector<int> rows100 = at100.LineRows();
  ASSERT_GE(rows100.size(), 5u) << "the first staff's five lines";

  score->OnRangeZoom(40280);  // 200 per cent
  EXPECT_EQ(std::string(score->GetStatusText(10)), "200%");
  EXPECT_NEAR(image->GetZoom(), score->GetZoom(), 1e-12) << "both panes zoom";
  score->SetScrollPosition(CPoint(0, 0));
  const Capture at200 = Shot();
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/score-window-200.png", at200.px.data(), at200.w,
                             at200.h, size_t(at200.w) * 4));
  const std::vector<int> rows200 = at200.LineRows();
  ASSERT_GE(rows200.size(), 5u);
  // A staff's four spaces, twice as tall at twice the zoom.
  const int staff100 = rows100[4] - rows100[0];
  const int staff200 = rows200[4] - rows200[0];
  EXPECT_NEAR(staff200, 2 * staff100, 2) << staff100 << " at 100 %";
}

TEST_F(ScoreWindow, WhileTheDocumentIsBusyOnlyTheDeskShowsAndTimersFeedTheDocument) {
  EXPECT_GT(Shot().DarkBelow(COrkenna4View::kRulerStrip), 1000);
  doc->m_bDuringOperation = true;
  // Only the busy text at the top left: no notation.
  EXPECT_EQ(Shot().DarkBelow(COrkenna4View::kRulerStrip), 0);
  // Timer 6 waits while the document works, then redraws the score.
  score->OnTimer(COrkenna4View::kBusyTimer);
  doc->m_bDuringOperation = false;
  const int before = score->GetPaintedCount();
  score->OnTimer(COrkenna4View::kBusyTimer);
  ASSERT_TRUE(pumpUntil([&] { return score->GetPaintedCount() > before; }));
  Capture c;
  ASSERT_TRUE(score->PlatformView()->capture(&c.px, &c.w, &c.h));
  EXPECT_GT(c.DarkBelow(COrkenna4View::kRulerStrip), 1000);

  // Each pane's minute ticks the document's autosave.
  const int ticks = doc->GetAutoSave().GetTickCount();
  score->OnTimer(COrkenna4View::kAutoSaveTimer);
  image->OnTimer(COrkenna4View::kAutoSaveTimer);
  EXPECT_EQ(doc->GetAutoSave().GetTickCount(), ticks + 2);
}

TEST_F(ScoreWindow, ArrangementsKeepTheRolesAndScrollingIsMirroredAlongTheSharedAxis) {
  CEMFSplitter& s = frame->GetSplitter();
  CRect client;
  s.GetClientRect(&client);
  struct Share {
    const char* what;
    int pixels;  // the image pane reopened at; -1 closed
    UINT checked;
  } shares[] = {
      {"half each", client.Height() / 2, CEMFFrame::ID_VIEW_TIFF_AND_QVF},
      {"past the largest share", client.Height() * 2, CEMFFrame::ID_VIEW_TIFF_ONLY},
      {"closed", -1, CEMFFrame::ID_VIEW_QVF_ONLY},
  };
  for (const Share& c : shares) {
    if (c.pixels < 0)
      s.CloseTopView();
    else
      s.Split(c.pixels);
    EXPECT_EQ(frame->CheckedViewMode(), c.checked) << c.what;
  }
  s.Split(client.Height() * 2);
  EXPECT_FLOAT_EQ(s.GetSplitPos(), CEMFSplitter::kMaxShare);

  // Side by side: the score on the left, the ratio is its share; the views
  // keep their roles.
  frame->OnSplitVertical();
  EXPECT_EQ(s.GetMode(), int(CEMFSplitter::kVertical));
  EXPECT_FLOAT_EQ(s.GetSplitPos(), 0.5f);
  EXPECT_EQ(s.GetPane(0), score);
  EXPECT_EQ(s.GetPane(1), image);
  EXPECT_TRUE(image->IsImagePane());
  EXPECT_FALSE(score->IsImagePane());
  EXPECT_EQ(frame->CheckedViewMode(), UINT(CEMFFrame::ID_VIEW_TIFF_AND_QVF));

  // Panes side by side: each has its own horizontal bar and a scroll of
  // one is passed to the other once (no bounce back); the vertical bar is
  // the one they share.
  ASSERT_TRUE(pumpUntil([&] { return score->GetPageSize().cx > 50 && image->GetPageSize().cx > 50; }))
      << score->GetPageSize().cx << " " << image->GetPageSize().cx;
  score->OnUpdate(nullptr, 0, nullptr);
  image->OnUpdate(nullptr, 0, nullptr);
  ASSERT_NE(score->GetScrollBarCtrl(SB_HORZ), image->GetScrollBarCtrl(SB_HORZ));
  ASSERT_EQ(score->GetScrollBarCtrl(SB_VERT), image->GetScrollBarCtrl(SB_VERT));
  const CPoint s0 = score->GetScrollPosition(), i0 = image->GetScrollPosition();
  score->OnHScroll(SB_LINEDOWN, 0, score->GetScrollBarCtrl(SB_HORZ));
  const int line = score->GetLineSize().cx;
  EXPECT_EQ(score->GetScrollPosition().x - s0.x, line);
  EXPECT_EQ(image->GetScrollPosition().x - i0.x, line);
  image->OnHScroll(SB_LINEUP, 0, image->GetScrollBarCtrl(SB_HORZ));
  EXPECT_EQ(score->GetScrollPosition().x, s0.x);
  EXPECT_EQ(image->GetScrollPosition().x, i0.x);

  // Back to rows: the image above the score; the overlay: half each. The
  // views keep their roles through every change.
  frame->OnSplitHorizontal();
  EXPECT_EQ(s.GetMode(), int(CEMFSplitter::kHorizontal));
  EXPECT_EQ(s.GetPane(0), image);
  EXPECT_EQ(s.GetPane(1), score);
  frame->OnSplitOverlay();
  EXPECT_EQ(s.GetMode(), int(CEMFSplitter::kOverlay));
  EXPECT_FLOAT_EQ(s.GetSplitPos(), 0.5f);
  EXPECT_TRUE(image->IsImagePane());
  EXPECT_FALSE(score->IsImagePane());
  frame->OnCloseOverlay();
  EXPECT_EQ(s.GetMode(), int(CEMFSplitter::kHorizontal));
  EXPECT_EQ(frame->CheckedViewMode(), UINT(CEMFFrame::ID_VIEW_TIFF_AND_QVF));
}

TEST_F(ScoreWindow, WithAPageImageTheImagePaneShowsItAndTheOverlayBlendsByTheShare) {
  const std::string scan = std::string(ORKENNA_SHARED_TESTDATA) + "/tiff/miniswhite-1c-1b.tiff";
  doc->GetScore()->AssociateImage(0, 0, scan.c_str(), 1);
  ASSERT_TRUE(doc->GetScore()->HasAssociatedImages());
  doc->UpdateAllViews(nullptr, 3, nullptr);  // the page images changed
  CEMFSplitter& s = frame->GetSplitter();
  CRect client;
  s.GetClientRect(&client);
  s.Split(client.Height() / 2);
  EXPECT_EQ(frame->CheckedViewMode(), UINT(CEMFFrame::ID_VIEW_TIFF_AND_QVF));
  // The whole page in view, in both panes.
  score->OnRangeZoom(CScrollZoomView::kFitPageCommand);
  EXPECT_NEAR(image->GetZoom(), score->GetZoom(), 1e-12);
  ASSERT_FALSE(image->GetContext()->GetZoomedImages().empty());

  // Overlaid, the score pane lies over the image pane with the opacity
  // 1 - the image's share: the notation's ink fades as the share grows.
  frame->OnSplitOverlay();
  plat::View* split = s.PlatformView();
  auto shot = [&](float share) {
    s.SetSplitPos(share);
    image->Invalidate(TRUE);
    score->Invalidate(TRUE);
    Capture c;
    EXPECT_TRUE(pumpUntil([&] { return split->capture(&c.px, &c.w, &c.h) && c.w > 100; }));
    return c;
  };
  const Capture scoreAlone = shot(0.0f);
  const Capture half = shot(0.5f);
  const Capture faint = shot(0.9f);
  const Capture imageAlone = shot(1.0f);
  ASSERT_EQ(imageAlone.px.size(), scoreAlone.px.size());
  // The notation's ink where the image beneath is paper.
  std::vector<size_t> ink;
  for (int y = COrkenna4View::kRulerStrip; y < scoreAlone.h; ++y)
    for (int x = COrkenna4View::kRulerStrip; x < scoreAlone.w - 20; ++x)
      if (scoreAlone.Dark(x, y) && !imageAlone.Dark(x, y)) ink.push_back((size_t(y) * scoreAlone.w + x) * 4);
  ASSERT_GT(ink.size(), 500u);
  auto meanOverInk = [&](const Capture& c) {
    double sum = 0;
    for (size_t at : ink) sum += c.px[at + 1];
    return sum / double(ink.size());
  };
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/score-window-overlay.png", half.px.data(), half.w,
                             half.h, size_t(half.w) * 4));
  const double m0 = meanOverInk(scoreAlone), m5 = meanOverInk(half), m9 = meanOverInk(faint),
               m10 = meanOverInk(imageAlone);
  EXPECT_LT(m0 + 40, m5);
  EXPECT_LT(m5 + 40, m9);
  EXPECT_LE(m9, m10);
  // With the image alone the notation is gone.
  EXPECT_GT(m10, m0 + 100);

  // The image pane shows the page's ink: each pixel of the scan, inside a
  // patch of its own kind, lands dark where it is ink and light where it is
  // paper, at the page's place and the zoomed bitmap's scale.
  const InkMap page = InkMap::Read(std::string(ORKENNA_SHARED_TESTDATA) + "/tiff/miniswhite-1c-1b.pbm");
  ASSERT_GT(page.w, 2);
  CBitmap* zoomed = image->GetContext()->GetZoomedImages().at(0).at(0);
  ASSERT_NE(zoomed, nullptr);
  BITMAP size{};
  zoomed->GetBitmap(&size);
  ASSERT_GT(size.bmWidth, 0);
  Capture pane;
  ASSERT_TRUE(image->PlatformView()->capture(&pane.px, &pane.w, &pane.h));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/score-window-image.png", pane.px.data(), pane.w,
                             pane.h, size_t(pane.w) * 4));
  const CPoint at = image->GetCurrentPageOrigin(true) - image->GetScrollPosition() +
                    CPoint(image->GetLeftStrip(), image->GetTopStrip());
  int inkSeen = 0, inkDark = 0, paperSeen = 0, paperDark = 0;
  for (int y = 1; y + 1 < page.h; ++y)
    for (int x = 1; x + 1 < page.w; ++x) {
      if (!page.Uniform(x, y)) continue;
      const int sx = at.x + int((x + 0.5) * size.bmWidth / page.w);
      const int sy = at.y + int((y + 0.5) * size.bmHeight / page.h);
      if (sx < 0 || sy < 0 || sx >= pane.w || sy >= pane.h) continue;
      const bool dark = pane.Dark(sx, sy);
      if (page.At(x, y)) {
        ++inkSeen;
        inkDark += dark ? 1 : 0;
      } else {
        ++paperSeen;
        paperDark += dark ? 1 : 0;
      }
    }
  ASSERT_GT(inkSeen, 200) << "the page in view";
  ASSERT_GT(paperSeen, 200);
  EXPECT_GT(inkDark, inkSeen * 9 / 10) << inkDark << " of " << inkSeen << " ink pixels dark";
  EXPECT_LT(paperDark, paperSeen / 10) << paperDark << " of " << paperSeen << " paper pixels dark";
}
