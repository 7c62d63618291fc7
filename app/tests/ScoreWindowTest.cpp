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
// the image pane as score-window-image.png, the rulers as
// score-window-rulers.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/CEMFFrame.h"
#include "app/COrkenna4Doc.h"
#include "app/COrkenna4View.h"
#include "app/CMainFrame.h"
#include "framework/windows/CSliderCtrl.h"
#include "midi-ui/CMidiConsole.h"
#include "app/tests/RunningApplication.h"
#include "app/tests/ScoreWindowSteps.h"
#include "operations/CUndoManager.h"
#include "app/tests/ModalSteps.h"
#include "services/CGProperties.h"
#include "ui/CSummaryAfterRecogDlg.h"
#include "editing/CScoreContext.h"
#include "editing/CZoomWnd.h"
#include "editor-selection/CSelection.h"
#include "score-model/structure/CRecogRect.h"
#include "layout/CQVFPage.h"
#include "layout/CQVFStaff.h"
#include "layout/CQVFSystem.h"
#include "score-model/elements/CStaffRect.h"
#include "framework/drawing/CBitmap.h"
#include "framework/windows/CScrollBar.h"
#include "platform/graphics/Image.h"
#include "platform/system/HelperProgram.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/FileChooser.h"
#include "platform/windows/Window.h"
#include "platform/windows/View.h"
#include "platform/events/EventLoop.h"
#include "playback/state/CPlayHints.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "services/CGProperties.h"
#include "ui/CCheckedMessageBox.h"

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
  bool Inked(int x, int y) const {
    const uint8_t* p = &px[(size_t(y) * w + x) * 4];
    return p[0] + p[1] + p[2] < 3 * 192;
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

// An RGB page rendered from a PDF file (binary PPM).
struct PdfRaster {
  std::vector<uint8_t> rgb;
  int w = 0, h = 0;
  bool Dark(int x, int y) const {
    const uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
    return p[0] < 100 && p[1] < 100 && p[2] < 100;
  }
  // Any ink: the window shows the staves other than the active one in grey
  // and the lyrics in colour, where print shows black.
  bool Inked(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    const uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
    return p[0] + p[1] + p[2] < 3 * 192;
  }
  // A page of the file (1-based) at a resolution in dots per inch.
  static PdfRaster Render(const std::string& pdf, double dpi, int number = 1) {
    PdfRaster r;
    const std::string stem = pdf + "-page";
    char resolution[32];
    std::snprintf(resolution, sizeof resolution, "%.4f", dpi);
    const std::string n = std::to_string(number);
    if (plat::RunHelperProgram({"pdftoppm", "-r", resolution, "-f", n, "-l", n, "-singlefile", pdf, stem}) != 0)
      return r;
    std::ifstream in(stem + ".ppm", std::ios::binary);
    std::string magic;
    int maximum = 0;
    in >> magic >> r.w >> r.h >> maximum;
    in.get();
    if (magic != "P6" || r.w <= 0 || r.h <= 0 || r.w > 8000 || r.h > 8000 || maximum != 255) return PdfRaster();
    r.rgb.resize(size_t(r.w) * r.h * 3);
    in.read(reinterpret_cast<char*>(r.rgb.data()), std::streamsize(r.rgb.size()));
    if (size_t(in.gcount()) != r.rgb.size()) return PdfRaster();
    return r;
  }
};

// Answers the checked message box that runs next, one step a timer tick: a
// button command, or kCheck to tick its check box first. Counts the boxes it
// saw.
class BoxAnswers {
 public:
  static constexpr int kCheck = -1;
  explicit BoxAnswers(std::vector<int> steps) : m_steps(std::move(steps)) {
    m_timer = plat::EventLoop::main()->installTimer(0.05, 0.05, &BoxAnswers::Tick, this);
  }
  ~BoxAnswers() { plat::EventLoop::removeTimer(m_timer); }
  int boxesSeen = 0;

 private:
  static void Tick(plat::EventLoopTimerRef, void* data) {
    auto* self = static_cast<BoxAnswers*>(data);
    CCheckedMessageBox* box = nullptr;
    for (CDialog* d = CDialog::GetFirstDialog(); d; d = d->GetNextDialog())
      if (auto* b = dynamic_cast<CCheckedMessageBox*>(d); b && plat::Window::isValid(PlatHandle(b->m_hWnd))) box = b;
    if (box == nullptr || self->m_next >= self->m_steps.size()) return;
    if (box != self->m_last) ++self->boxesSeen;
    self->m_last = box;
    const int step = self->m_steps[self->m_next++];
    if (step == kCheck)
      box->CheckDlgButton(CCheckedMessageBox::IDC_CHECK, 1);
    else
      box->SendMessage(WM_COMMAND, WPARAM(step), 0);
  }
  std::vector<int> m_steps;
  size_t m_next = 0;
  CCheckedMessageBox* m_last = nullptr;
  plat::EventLoopTimerRef m_timer = nullptr;
};

// The first note of the first bar of the first staff that holds one
// (counting from the last bar with backwards).
CNoteChunk* FirstNoteOf(CScore* score, bool backwards = false) {
  CSystemManager* grid = score->GetPart(0)->GetSystemManager();
  const int bars = grid->GetNumOfSystems();
  for (int i = 0; i < bars; ++i) {
    const unsigned long bar = backwards ? bars - 1 - i : i;
    CMeasure* m = grid->GetSystemRef(bar)->GetMeasureRef(0);
    for (CMeasureChunk* c = m->GetFirstChunk(CVerticalEventChunk::kType); c != nullptr;
         c = m->GetNextChunk(c, CVerticalEventChunk::kType)) {
      auto* stem = dynamic_cast<CStemChunk*>(static_cast<CVerticalEventChunk*>(c)->GetStem(0));
      if (auto* note = stem != nullptr ? dynamic_cast<CNoteChunk*>(stem->GetFirstNote()) : nullptr) return note;
    }
  }
  return nullptr;
}

class ScoreWindow : public SplitSampleWindow {
 protected:
  // The score pane drawn afresh and captured.
  Capture Shot() {
    const int before = score->GetPaintedCount();
    score->Invalidate(TRUE);
    EXPECT_TRUE(pumpUntil([&] { return score->GetPaintedCount() > before; }));
    Capture c;
    EXPECT_TRUE(score->PlatformView()->capture(&c.px, &c.w, &c.h));
    return c;
  }

};

}  // namespace

TEST_F(ScoreWindow, AScoreOpensInTheScorePaneDrawnAtItsZoomWithItsStatus) {
  EXPECT_TRUE(image->IsImagePane());
  EXPECT_FALSE(score->IsImagePane());
  EXPECT_EQ(frame->CheckedViewMode(), UINT(CEMFFrame::ID_VIEW_QVF_ONLY)) << "no page images: the score alone";
  EXPECT_EQ(std::string(score->GetStatusText(1)), "Part 1 of 1");
  EXPECT_EQ(std::string(score->GetStatusText(2)), "Page 1 of 2");
  EXPECT_EQ(std::string(score->GetStatusText(10)), "100%");
  EXPECT_EQ(std::string(score->GetStatusText(4)), " 8.5 x 11.0 in. (Letter, Portrait)") << "the page template";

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
  {
    BoxAnswers answers({IDOK});  // leaving the overlay asks first
    frame->OnCloseOverlay();
  }
  EXPECT_EQ(s.GetMode(), int(CEMFSplitter::kHorizontal));
  EXPECT_EQ(frame->CheckedViewMode(), UINT(CEMFFrame::ID_VIEW_TIFF_AND_QVF));
}

// The overlay's tool box shows with its thumb at the blend's ratio and its
// moves set the blend (at its maximum the score alone); leaving the overlay
// hides it and asks until the check box says not to, the answer kept in
// setting 73.
TEST_F(ScoreWindow, TheOverlaysSliderSetsTheBlendAndLeavingItAsksUntilToldNotTo) {
  auto* main = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
  ASSERT_NE(main, nullptr);
  CEMFSplitter& s = frame->GetSplitter();
  CRect client;
  s.GetClientRect(&client);
  s.Split(client.Height() / 2);
  thePal.Flags(PAL_TOOL_MODES, PAL_INSERT_MODE);
  frame->OnSplitOverlay();
  EXPECT_TRUE(pumpUntil([] { return thePal.IsSet(PAL_HAND_MODE); })) << "the overlay drags the page at once";
  thePal.Flags(PAL_TOOL_MODES, PAL_INSERT_MODE);
  CSliderCtrl* slider = main->GetOpacitySlider();
  ASSERT_NE(slider, nullptr);
  EXPECT_TRUE(main->GetOpacityToolbox().IsWindowVisible());
  int lo = 0, hi = 0;
  slider->GetRange(lo, hi);
  ASSERT_LT(lo, hi);
  EXPECT_EQ(slider->GetPos(), lo + (hi - lo) / 2) << "shown at the overlay's half share";
  struct Move {
    int pos;
    float ratio;
  } moves[] = {{hi, 0.0f}, {lo, 1.0f}, {lo + (hi - lo) / 4, 0.75f}};
  for (const Move& m : moves) {
    slider->SetPos(m.pos);
    main->GetOpacityToolbox().OnHScroll(0, m.pos, nullptr);  // as the slider reports a tracked move
    EXPECT_EQ(slider->GetPos(), m.pos);
    EXPECT_FLOAT_EQ(s.GetSplitPos(), m.ratio) << "slider at " << m.pos;
  }
  struct Leave {
    std::vector<int> answer;
    bool kept;       // setting 73
    bool askAgain;   // hidden setting 1809
    int boxes;
  } leaves[] = {
      {{IDOK}, true, true, 1},
      {{BoxAnswers::kCheck, IDCANCEL}, false, false, 1},
      {{IDOK}, false, false, 0},  // not asked any more: the answer stays
  };
  for (const Leave& l : leaves) {
    frame->OnSplitOverlay();
    ASSERT_EQ(s.GetMode(), int(CEMFSplitter::kOverlay));
    BoxAnswers answers(l.answer);
    frame->OnCloseOverlay();
    EXPECT_EQ(answers.boxesSeen, l.boxes);
    EXPECT_EQ(g_Properties->GetPropertyValue_bool(73), l.kept);
    EXPECT_EQ(g_Properties->GetHiddenPropertyValue_bool(1809), l.askAgain);
    EXPECT_EQ(s.GetMode(), int(CEMFSplitter::kHorizontal));
    EXPECT_FALSE(main->GetOpacityToolbox().IsWindowVisible());
  }
}

// Playback's highlight hint marks the played note in the score pane and
// clears it again; keys go to the inline input method only while a text
// editor is open; the focused view becomes the main frame's last focused
// score view and is forgotten when it goes.
TEST_F(ScoreWindow, PlayedNotesLightUpAndTheViewAnswersForFocusAndTextInput) {
  CNoteChunk* note = FirstNoteOf(doc->GetScore());
  ASSERT_NE(note, nullptr);
  for (bool on : {true, false}) {
    CPlayHighlight hint(CMidiLocation(), on);
    hint.m_pScoreNote = note;
    doc->UpdateAllViews(nullptr, HINT_PLAY_HIGHLIGHT, &hint);
    EXPECT_EQ(note->IsHighlighted(), on);
  }

  EXPECT_FALSE(score->IsUsingTextInput());
  EXPECT_FALSE(image->IsUsingTextInput());

  auto* main = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
  ASSERT_NE(main, nullptr);
  score->OnSetFocus(nullptr);
  EXPECT_EQ(main->GetLastFocusedScoreView(), score);
}

// The score window and page 1 of the same score printed to PDF by the
// score printer, rendered at the resolution that gives a layout unit the
// window's size (print runs at 97 % of the page): the staff lines fall on
// the same rows and the ink (noteheads, stems, beams) on the same pixels,
// within two pixels. The window draws the gaps between a staff's lines in
// whole pixels, so it is zoomed a little above 100 % to where a gap is a
// whole number of pixels: then what stands a few spaces from its staff is
// drawn where print puts it.
TEST_F(ScoreWindow, TheWindowAndThePrintedPageShowOneLayout) {
  const std::string pdf = std::string(ORKENNA_BINARY_DIR) + "/score-window-print.pdf";
  ASSERT_EQ(plat::RunHelperProgram({SCORE_PDF_TOOL, kSample, pdf}), 0);
  {
    CScoreContext* ctx = score->GetContext();
    const int units = ctx->GetPage()->GetSystem(0)->GetStaffOfNum(0)->GetLineDistance();
    ASSERT_GT(units, 0);
    const double gap = units * ctx->GetZoom() / 100;
    score->ZoomScroll(score->GetZoom() * (std::ceil(gap) + 0.01) / gap, CPoint(0, 0), 0, true);
    ASSERT_GE(units * ctx->GetZoom() / 100, std::ceil(gap));
  }
  score->SetScrollPosition(CPoint(0, 0));
  const Capture window = Shot();
  const double zoom = score->GetContext()->GetZoom();
  const PdfRaster page = PdfRaster::Render(pdf, zoom * 9144 / (100 * 0.97));
  ASSERT_GT(page.w, 100);
  // Where the page lies in the window, and the part of it in view inside
  // the page's frame (the window draws the paper's edge, print does not).
  const CPoint at = score->GetCurrentPageOrigin(true) - score->GetScrollPosition() +
                    CPoint(score->GetLeftStrip(), score->GetTopStrip());
  const int strip = COrkenna4View::kRulerStrip;
  const int left = std::max(at.x + 3, strip), top = std::max(at.y + 3, strip);
  const int right = std::min(window.w, at.x + page.w - 3), bottom = std::min(window.h, at.y + page.h - 3);
  ASSERT_GT(right - left, 200);
  ASSERT_GT(bottom - top, 200);
  // Staff-line rows: dark over at least half the visible page width.
  auto rows = [&](auto dark) {
    std::vector<int> found;
    for (int y = top; y < bottom; ++y) {
      int n = 0;
      for (int x = left; x < right; ++x) n += dark(x, y) ? 1 : 0;
      if (n > (right - left) / 2 && (found.empty() || found.back() < y - 1)) found.push_back(y);
    }
    return found;
  };
  const std::vector<int> screenRows = rows([&](int x, int y) { return window.Inked(x, y); });
  const std::vector<int> printRows = rows([&](int x, int y) { return page.Inked(x - at.x, y - at.y); });
  ASSERT_GE(screenRows.size(), 5u);
  ASSERT_EQ(screenRows.size(), printRows.size());
  // The window draws the gaps between a staff's lines in whole pixels.
  for (size_t i = 0; i < screenRows.size(); ++i) EXPECT_NEAR(screenRows[i], printRows[i], 2) << "staff line " << i;
  // Ink off the staff lines, each side found on the other within a pixel.
  auto near = [](auto dark, int x, int y) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (dark(x + dx, y + dy)) return true;
    return false;
  };
  auto screenDark = [&](int x, int y) { return window.Inked(x, y); };
  auto printDark = [&](int x, int y) { return page.Inked(x - at.x, y - at.y); };
  int screenInk = 0, screenMatched = 0, printInk = 0, printMatched = 0;
  for (int y = top + 1; y + 1 < bottom; ++y) {
    if (std::find(screenRows.begin(), screenRows.end(), y) != screenRows.end()) continue;
    for (int x = left + 1; x + 1 < right; ++x) {
      if (screenDark(x, y)) {
        ++screenInk;
        screenMatched += near(printDark, x, y) ? 1 : 0;
      }
      if (printDark(x, y)) {
        ++printInk;
        printMatched += near(screenDark, x, y) ? 1 : 0;
      }
    }
  }
  ASSERT_GT(screenInk, 1000);
  ASSERT_GT(printInk, 1000);
  EXPECT_GT(double(screenMatched) / screenInk, 0.95) << screenMatched << " of " << screenInk;
  EXPECT_GT(double(printMatched) / printInk, 0.95) << printMatched << " of " << printInk;
}

// Save as PDF runs the view's print loop into the chosen file: one PDF page
// for each laid-out page; the score pane is drawn as before afterwards.
TEST_F(ScoreWindow, SaveAsPdfWritesEveryLaidOutPage) {
  plat::SetFileChooser(nullptr);
  plat::HeadlessFileChooser::Reset();
  const std::string ours = std::string(ORKENNA_BINARY_DIR) + "/score-window-save.pdf";
  std::remove(ours.c_str());
  plat::HeadlessFileChooser::QueueAnswer(ours);
  score->SendMessage(WM_COMMAND, COrkenna4View::ID_SAVE_AS_PDF, 0);
  EXPECT_EQ(plat::HeadlessFileChooser::RequestCount(), 1);
  const PdfRaster first = PdfRaster::Render(ours, 20);
  ASSERT_GT(first.w, 100);
  // Every page and no more.
  const int pages = doc->GetScore()->GetNumOfPages();
  ASSERT_GE(pages, 2);
  EXPECT_EQ(plat::RunHelperProgram({"pdftoppm", "-r", "10", "-f", std::to_string(pages), "-l",
                                    std::to_string(pages), ours, ours + "-last"}),
            0);
  EXPECT_NE(plat::RunHelperProgram({"pdftoppm", "-r", "10", "-f", std::to_string(pages + 1), "-l",
                                    std::to_string(pages + 1), ours, ours + "-beyond"}),
            0);
  // The screen's layout again.
  const Capture after = Shot();
  EXPECT_GE(after.LineRows().size(), 5u);
}

// The rulers: along the top and the left the page's extent shows as a white
// field (pixels of the page's left edge and top edge), a marker shows in its
// fill colour where its position falls at the zoom, and a click on it and a
// drag move it by the pointer's travel in unzoomed units. The window is kept
// as score-window-rulers.png.
TEST_F(ScoreWindow, TheRulersShowThePageAndMoveAMarkerByTheDrag) {
  score->SetScrollPosition(CPoint(0, 0));
  const double zoom = score->GetZoom();
  ASSERT_GT(zoom, 0);
  const int strip = COrkenna4View::kRulerStrip;
  CQZRuler& horz = score->GetHorzRuler();
  CQZRuler& vert = score->GetVertRuler();
  // One inch into the page on each ruler, a top-half and a left-half marker.
  horz.AddPosition(9144, 256, true, false);
  vert.AddPosition(9144, 1280, true, false, 0xff, 0x33, 0xccccff);
  const Capture c = Shot();
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/score-window-rulers.png", c.px.data(), c.w, c.h,
                             size_t(c.w) * 4));
  auto rgb = [&](int x, int y) {
    const uint8_t* p = &c.px[(size_t(y) * c.w + x) * 4];
    return RGB(p[0], p[1], p[2]);
  };
  const CPoint at = score->GetCurrentPageOrigin(true);
  const CSize size = score->GetCurrentPageDimension();
  const int pageRight = at.x + int(size.cx * zoom / 100);
  // Within two levels a channel: the surface rounds colours.
  auto near = [](COLORREF a, COLORREF b) {
    for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 2) return false;
    return true;
  };
  // Inside the field white, outside it the ruler's face (rows and columns
  // clear of the numbers and ticks).
  struct Probe { int x, y; bool white; };
  const Probe probes[] = {
      {strip + at.x + 4, 15, true},      {strip + at.x - 4, 15, false},
      {strip + pageRight - 4, 15, true}, {strip + pageRight + 4, 15, false},
      {4, strip + at.y + 4, true},       {4, strip + at.y - 4, false},
  };
  for (const Probe& p : probes) {
    if (p.x >= c.w || p.y >= c.h) continue;
    EXPECT_EQ(near(rgb(p.x, p.y), RGB(255, 255, 255)), p.white) << p.x << "," << p.y;
  }
  // The markers' fills: green on the top ruler, red on the left one.
  const int inch = int(9144 * zoom / 100);
  EXPECT_TRUE(near(rgb(strip + at.x + inch, 4), CQZRuler::kFill));
  EXPECT_TRUE(near(rgb(4, strip + at.y + inch), 0xff));
  // A click on the marker (two pixels off) and a drag of 30 pixels.
  horz.OnLMouseButton(strip + at.x + inch + 2, 4);
  ASSERT_EQ(horz.GetDragID(), 256u);
  horz.MouseMove(strip + at.x + inch + 30);
  UINT id = 0;
  int pos = 0;
  ASSERT_TRUE(horz.OnLButtonUp(&id, &pos));
  EXPECT_EQ(id, 256u);
  EXPECT_NEAR(pos, (inch + 30) * 100 / zoom, 1);
  // Beside the marker, or on the other half, nothing is picked.
  horz.OnLMouseButton(strip + at.x + inch + 60, 4);
  EXPECT_FALSE(horz.IsDragging());
  vert.OnLMouseButton(15, strip + at.y + inch);
  EXPECT_FALSE(vert.IsDragging());
  horz.RemoveAll();
  vert.RemoveAll();
}

// The controller puts the current line's markers on the score pane's rulers
// (none on the image pane's); a press on a marker in the ruler band, a drag
// of 30 pixels and the release change the line as one undo step, and the
// markers are placed anew: the left indent along the top ruler, the first
// staff's size along the left one (its bottom marker on the right half).
TEST_F(ScoreWindow, TheRulersCarryTheLinesMarkersAndADraggedMarkerChangesTheLine) {
  score->SetScrollPosition(CPoint(0, 0));
  doc->UpdateAllViews(nullptr, 0, nullptr);
  CScoreContext* ctx = score->GetContext();
  ASSERT_NE(ctx, nullptr);
  ASSERT_TRUE(ctx->Validate());
  const int staves = ctx->GetSystem()->GetNumOfStaffs();
  ASSERT_GT(staves, 0);
  auto ids = [](CQZRuler& r) {
    std::vector<UINT> v;
    for (const CQZRulerPos& p : r.Positions()) v.push_back(p.m_nID);
    std::sort(v.begin(), v.end());
    return v;
  };
  std::vector<UINT> vertical = {1024};
  for (int n = 0; n < staves; ++n) vertical.insert(vertical.end(), {UINT(1280 + n), UINT(1536 + n)});
  vertical.push_back(1792 + staves - 1);
  std::sort(vertical.begin(), vertical.end());
  const std::vector<UINT> horizontal = ids(score->GetHorzRuler());
  EXPECT_TRUE(std::count(horizontal.begin(), horizontal.end(), 256u) == 1 &&
              std::count(horizontal.begin(), horizontal.end(), 512u) == 1);
  EXPECT_EQ(ids(score->GetVertRuler()), vertical);
  EXPECT_TRUE(image->GetHorzRuler().Positions().empty() && image->GetVertRuler().Positions().empty());

  const double zoom = score->GetZoom();
  const CPoint at = score->GetCurrentPageOrigin(true);
  const int strip = COrkenna4View::kRulerStrip;
  const int moved = int(30 * 100 / zoom);
  auto markerAt = [](CQZRuler& r, UINT id) {
    for (const CQZRulerPos& p : r.Positions())
      if (p.m_nID == id) return p.m_nPos;
    return -1;
  };
  // A pixel's worth of layout units: the marker lands on the pointer's
  // pixel; a staff's size changes by whole line distances (8 units).
  const int pixel = int(100 / zoom) + 1;
  auto staffTop = [&] { return ctx->GetSystem()->GetTopPosOnPageForStaff(ctx->GetSystem()->GetStaffOfNum(0)); };
  struct Drag {
    UINT id;
    bool vertical;
    int across;  // the pixel across the ruler: the marker's half
    int slack;   // layout units the change may round away
    std::function<int()> value;
    std::function<int()> marker;  // where the layout puts the marker
  } drags[] = {
      {256, false, 4, pixel, [&] { return ctx->GetSystem()->GetLeftIndent(); },
       [&] { return ctx->GetSystem()->GetLeftIndent() + ctx->GetPage()->GetLeftMargin(); }},
      {1536, true, 15, pixel + 8, [&] { return ctx->GetSystem()->GetStaffOfNum(0)->GetHeight(); },
       [&] { return staffTop() + ctx->GetSystem()->GetStaffOfNum(0)->GetHeight(); }},
  };
  CUndoManager* undo = doc->GetUndoManager();
  for (const Drag& d : drags) {
    CQZRuler& ruler = d.vertical ? score->GetVertRuler() : score->GetHorzRuler();
    const int pos = markerAt(ruler, d.id);
    ASSERT_GE(pos, 0) << d.id;
    const int before = d.value();
    const int steps = undo->GetUndoStackLength();
    const int along = strip + (d.vertical ? at.y : at.x) + int(pos * zoom / 100);
    auto point = [&](int a) { return d.vertical ? CPoint(d.across, a) : CPoint(a, d.across); };
    score->OnLButtonDown(MK_LBUTTON, point(along + 1));
    ASSERT_TRUE(ruler.IsDragging()) << d.id;
    score->OnMouseMove(MK_LBUTTON, point(along + 30));
    score->OnLButtonUp(0, point(along + 30));
    EXPECT_FALSE(ruler.IsDragging());
    ASSERT_TRUE(ctx->Validate());
    EXPECT_NEAR(d.value() - before, moved, d.slack) << d.id;
    EXPECT_EQ(undo->GetUndoStackLength(), steps + 1) << d.id;
    EXPECT_EQ(markerAt(ruler, d.id), d.marker()) << d.id;
  }
}

// A note that starts to sound out of sight is scrolled into view, with the
// whole of its staff; one already in view, or one that stops, moves
// nothing.
TEST_F(ScoreWindow, APlayedNoteOutOfSightIsScrolledIntoView) {
  CNoteChunk* note = FirstNoteOf(doc->GetScore(), true);
  ASSERT_NE(note, nullptr);
  doc->GetScore()->CreateAllChunkRectangles();
  CStaffRect* rect = note->GetSingleStaffRect();
  ASSERT_NE(rect, nullptr);
  auto* staff = dynamic_cast<CQVFStaff*>(rect->GetStaff());
  ASSERT_NE(staff, nullptr);
  CScoreContext* ctx = score->GetContext();
  ASSERT_NE(ctx, nullptr);
  CRect client;
  score->GetClientRect(&client);
  score->SetScrollPosition(CPoint(0, 0));
  ctx->Validate();
  const CPoint top = ctx->GetScoreDC()->GetStaffPos(staff);
  const int height = ctx->GetScoreDC()->GetStaffHeight(staff);
  ASSERT_GT(top.y, client.Height()) << "the last bar lies below the first screen";
  auto play = [&](bool on) {
    CPlayHighlight hint(CMidiLocation(), on);
    hint.m_pScoreNote = note;
    doc->UpdateAllViews(nullptr, HINT_PLAY_HIGHLIGHT, &hint);
  };
  play(true);
  const CPoint scroll = score->GetScrollPosition();
  EXPECT_LE(scroll.y, top.y);
  EXPECT_GE(scroll.y + client.Height(), top.y + 2 * height);
  EXPECT_EQ(ctx->GetStaff(), staff);
  play(false);
  play(true);
  EXPECT_EQ(score->GetScrollPosition(), scroll);
}

// After a paint the selection lists what the part marks as selected: a
// chord marked is listed, and no longer once unmarked.
TEST_F(ScoreWindow, APaintListsTheMarkedSymbolsInTheSelection) {
  CNoteChunk* note = FirstNoteOf(doc->GetScore());
  ASSERT_NE(note, nullptr);
  CStemChunk* chord = note->GetStem();
  ASSERT_NE(chord, nullptr);
  // Each paint builds the selection anew: none when nothing is marked.
  auto listed = [&] {
    CSelection* selection = score->GetContext()->GetSelection();
    if (selection == nullptr) return false;
    const std::list<CChunk*>& chunks = selection->GetChunks();
    return std::find(chunks.begin(), chunks.end(), static_cast<CChunk*>(chord)) != chunks.end();
  };
  for (bool marked : {true, false}) {
    if (marked)
      chord->Select();
    else
      chord->Unselect();
    Shot();
    EXPECT_EQ(listed(), marked);
  }
}

// The magnifier keeps its clients in order (the first live one paints it)
// and its zoom in the option word.
TEST_F(ScoreWindow, TheMagnifierKeepsItsClientsAndItsZoom) {
  CZoomWnd& zoom = theZoomWnd;
  ASSERT_TRUE(zoom.Exist());
  HWND a = score->m_hWnd, b = image->m_hWnd;
  zoom.RemoveServer(a);
  zoom.RemoveServer(b);
  EXPECT_EQ(zoom.PushServer(a), 1);
  EXPECT_EQ(zoom.PushServer(b), 2);
  EXPECT_EQ(zoom.PushServer(b), 2) << "already first";
  EXPECT_EQ(zoom.GetActiveServer(), b);
  EXPECT_EQ(zoom.SetActiveServer(a), 1);
  EXPECT_EQ(zoom.GetActiveServer(), a);
  EXPECT_EQ(zoom.SetActiveServer(a), 0);
  EXPECT_EQ(zoom.RemoveServer(a), 1);
  EXPECT_EQ(zoom.GetActiveServer(), b) << "the next client takes over";
  zoom.PushServer(a);

  struct Option { int index; uint32_t before, after; int zoomPercent; } options[] = {
      {1, 0x10102, 0x10102, 50}, {2, 0x10102, 0x10104, 25}, {0, 0x10104, 0x10101, 100}, {4, 0x10101, 0x10101, 100}};
  for (const Option& o : options) {
    zoom.SetOptions(o.before);
    EXPECT_EQ(zoom.SetZoomWndOpt(o.index), o.index <= 3 ? o.index : -1);
    EXPECT_EQ(zoom.GetOptions(), o.after) << o.index;
    EXPECT_EQ(zoom.GetZoom(), o.zoomPercent) << o.index;
  }
  zoom.SetOptions(CZoomWnd::kDefaultOptions);
  EXPECT_EQ(CZoomWnd::FindMenuCmd(287), 2);
  EXPECT_EQ(CZoomWnd::FindSysCmd(1024), 1);
  EXPECT_EQ(CZoomWnd::FindMenuCmd(300), -1);
}

// Command 288 opens the magnifier in place of the image pane; the pointer
// over a bar whose place on the scan recognition recorded shows that part
// of the scan, magnified at the magnifier's zoom, on its pale yellow ground;
// the command again closes it and the image pane comes back. The magnifier
// is kept as score-window-magnifier.png.
TEST_F(ScoreWindow, TheMagnifierShowsTheScanUnderThePointer) {
  const std::string scan = std::string(ORKENNA_SHARED_TESTDATA) + "/tiff/miniswhite-1c-1b.tiff";
  const InkMap page = InkMap::Read(std::string(ORKENNA_SHARED_TESTDATA) + "/tiff/miniswhite-1c-1b.pbm");
  ASSERT_GT(page.w, 2);
  CScore* model = doc->GetScore();
  model->AssociateImage(0, 0, scan.c_str(), 1);
  doc->UpdateAllViews(nullptr, 3, nullptr);
  CEMFSplitter& s = frame->GetSplitter();
  CRect client;
  s.GetClientRect(&client);
  s.Split(client.Height() / 2);
  ASSERT_GT(s.GetSplitPos(), 0.1f);

  // The first bar of the first staff was found on the whole scan.
  CScoreContext* ctx = score->GetContext();
  score->SetScrollPosition(CPoint(0, 0));
  ctx->SetCurrentPosition(0, 0, 0);
  ASSERT_TRUE(ctx->Validate());
  CQVFStaff* staff = ctx->GetSystem()->GetStaffOfNum(0);
  CMeasure* bar = staff->GetFirstMeasure();
  ASSERT_NE(bar, nullptr);
  bar->SetRecogRectDirect(CRecogRect(0, CRect(0, 0, page.w, page.h)));

  score->SendMessage(WM_COMMAND, CZoomWnd::ID_ZOOMWND_TOGGLE, 0);
  ASSERT_TRUE(theZoomWnd.IsActive());
  EXPECT_FLOAT_EQ(s.GetSplitPos(), 0.0f) << "the image pane closed";

  // The pointer on the bar's middle line, halfway along it.
  const double zoom = score->GetZoom();
  const int strip = COrkenna4View::kRulerStrip;
  ctx->GetScoreDC()->SetCurrentStaff(staff);
  const int y = ctx->GetScoreDC()->GetScaledPosForPitch(0x88004);
  const int x = int((staff->GetLeft() + bar->GetCurrentWidth() / 2) * zoom / 100);
  score->OnMouseMove(0, CPoint(strip + x, strip + y));
  ASSERT_EQ(score->GetZoomImageIndex(), 0);
  const CPoint pos = theZoomWnd.GetPos();
  EXPECT_NEAR(pos.x, page.w / 2, page.w / 20);
  EXPECT_NEAR(pos.y, page.h / 2, page.h / 20);

  Capture shot;
  CZoomWndMacStatic& pane = theZoomWnd.GetStatic();
  ASSERT_TRUE(pumpUntil([&] {
    theZoomWnd.Update(nullptr, 1, TRUE);
    return pane.PlatformView()->capture(&shot.px, &shot.w, &shot.h) && shot.w > 50 && shot.h > 50;
  }));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/score-window-magnifier.png", shot.px.data(), shot.w,
                             shot.h, size_t(shot.w) * 4));
  // Each shown pixel: the scan's pixel at the magnifier's zoom around the
  // position (ink dark, paper light), the yellow ground beyond the scan.
  const int percent = theZoomWnd.GetZoom();
  const CPoint corner(std::max(0, pos.x * percent / 100 - shot.w / 2), std::max(0, pos.y * percent / 100 - shot.h / 2));
  int inkSeen = 0, inkDark = 0, paperSeen = 0, paperDark = 0, ground = 0, groundYellow = 0;
  for (int my = 0; my < shot.h; my += 2)
    for (int mx = 0; mx < shot.w; mx += 2) {
      const int sx = (mx + corner.x) * 100 / percent, sy = (my + corner.y) * 100 / percent;
      const uint8_t* p = &shot.px[(size_t(my) * shot.w + mx) * 4];
      if (sx >= page.w || sy >= page.h) {
        ++ground;
        groundYellow += p[0] > 240 && p[1] > 240 && p[2] > 170 && p[2] < 210 ? 1 : 0;
        continue;
      }
      if (sx < 1 || sy < 1 || sx + 1 >= page.w || sy + 1 >= page.h || !page.Uniform(sx, sy)) continue;
      const bool dark = shot.Dark(mx, my);
      if (page.At(sx, sy)) {
        ++inkSeen;
        inkDark += dark ? 1 : 0;
      } else {
        ++paperSeen;
        paperDark += dark ? 1 : 0;
      }
    }
  ASSERT_GT(inkSeen + paperSeen, 200);
  EXPECT_GT(inkDark, inkSeen * 9 / 10) << inkDark << " of " << inkSeen;
  EXPECT_LT(paperDark, paperSeen / 10 + 1) << paperDark << " of " << paperSeen;
  EXPECT_EQ(groundYellow, ground);

  score->SendMessage(WM_COMMAND, CZoomWnd::ID_ZOOMWND_TOGGLE, 0);
  EXPECT_FALSE(theZoomWnd.IsActive());
  EXPECT_TRUE(pumpUntil([&] { return s.GetSplitPos() > 0.1f; })) << "the image pane back at half the height";
}

// Save as PDF and the score printer make the same pages: each page on paper
// of its template's size, with the same margins and the same systems, ink
// for ink within a pixel at 36 dots per inch.
TEST_F(ScoreWindow, SaveAsPdfPrintsThePagesAsTheScorePrinterDoes) {
  plat::SetFileChooser(nullptr);
  plat::HeadlessFileChooser::Reset();
  const std::string ours = std::string(ORKENNA_BINARY_DIR) + "/score-window-save-compare.pdf";
  const std::string printed = std::string(ORKENNA_BINARY_DIR) + "/score-window-printer-compare.pdf";
  std::remove(ours.c_str());
  plat::HeadlessFileChooser::QueueAnswer(ours);
  score->SendMessage(WM_COMMAND, COrkenna4View::ID_SAVE_AS_PDF, 0);
  ASSERT_EQ(plat::RunHelperProgram({SCORE_PDF_TOOL, kSample, printed}), 0);
  const int pages = doc->GetScore()->GetNumOfPages();
  ASSERT_GE(pages, 2);
  for (int n = 1; n <= pages; ++n) {
    SCOPED_TRACE("page " + std::to_string(n));
    const PdfRaster a = PdfRaster::Render(ours, 36, n), b = PdfRaster::Render(printed, 36, n);
    ASSERT_GT(b.w, 100);
    ASSERT_EQ(a.w, b.w);
    ASSERT_EQ(a.h, b.h);
    // Ink of each found on the other within a pixel.
    auto matched = [](const PdfRaster& from, const PdfRaster& to, int* ink) {
      int found = 0;
      for (int y = 0; y < from.h; ++y)
        for (int x = 0; x < from.w; ++x) {
          if (!from.Inked(x, y)) continue;
          ++*ink;
          bool hit = false;
          for (int dy = -1; dy <= 1 && !hit; ++dy)
            for (int dx = -1; dx <= 1 && !hit; ++dx) hit = to.Inked(x + dx, y + dy);
          found += hit ? 1 : 0;
        }
      return found;
    };
    int inkA = 0, inkB = 0;
    const int foundA = matched(a, b, &inkA), foundB = matched(b, a, &inkB);
    ASSERT_GT(inkB, 1000);
    EXPECT_GT(double(foundA) / inkA, 0.99) << foundA << " of " << inkA;
    EXPECT_GT(double(foundB) / inkB, 0.99) << foundB << " of " << inkB;
  }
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

// A score that recognition has just made shows its summary once; the
// summary's image button opens the page images as image documents, each
// file once however many pages come from it.
TEST_F(ScoreWindow, AfterARecognitionTheSummaryOpensThePageImagesOnce) {
  auto ImageDocuments = [&] {
    int count = 0;
    for (POSITION d = app->m_pImageTemplate->GetFirstDocPosition(); d != nullptr; app->m_pImageTemplate->GetNextDoc(d))
      ++count;
    return count;
  };
  const std::string scan = std::string(ORKENNA_SHARED_TESTDATA) + "/tiff/miniswhite-1c-1b.tiff";
  doc->GetScore()->AssociateImage(0, 0, scan.c_str(), 1);
  if (doc->GetScore()->GetNumOfPages() > 1) doc->GetScore()->AssociateImage(0, 1, scan.c_str(), 1);
  const int imageDocs = ImageDocuments();
  g_Properties->SetPropertyValue_bool(8249, true);
  doc->m_bRecognized = doc->m_bPostRecogPending = true;
  int shown = 0;
  // With unification after recognition on, the unify dialog follows the
  // summary (cancelled here: the score stays as it is).
  g_Properties->SetPropertyValue_bool(530, true);
  const int steps = doc->GetUndoManager()->GetUndoStackLength();
  {
    Ticker answer({[&] {
                     auto* summary = RunningDialog<CSummaryAfterRecogDlg>();
                     if (summary == nullptr) return false;
                     ++shown;
                     summary->OnImage();
                     return true;
                   },
                   [&] {
                     auto* unify = RunningDialog<CUnifyScoreDlg>();
                     if (unify == nullptr) return false;
                     unify->EndDialog(IDCANCEL);
                     return true;
                   }});
    score->PostRecogDialogs();
    EXPECT_TRUE(answer.Done());
  }
  EXPECT_EQ(doc->GetUndoManager()->GetUndoStackLength(), steps) << "the cancelled unification changed nothing";
  EXPECT_EQ(ImageDocuments(), imageDocs + 1);
  EXPECT_FALSE(doc->m_bPostRecogPending);
  // Shown once: a second call asks nothing (a dialog would be cancelled and
  // counted).
  {
    Ticker cancel({[&] {
      if (auto* summary = RunningDialog<CSummaryAfterRecogDlg>()) {
        ++shown;
        summary->EndDialog(IDCANCEL);
      }
      return false;
    }});
    score->PostRecogDialogs();
  }
  EXPECT_EQ(shown, 1);
  doc->m_bRecognized = false;
}

// With the console preference on, the start-up step opens the MIDI console
// over the document at the desktop's top right corner, once.
TEST_F(ScoreWindow, TheStartUpStepOpensTheConsoleAtTheDesktopsTopRight) {
  // The console preference is on by default: on a busy machine the window's
  // own start-up timer may have run the step while the fixture waited for
  // the first paint. Start from no console either way.
  if (CMidiConsole::m_pInstance != nullptr) CMidiConsole::m_pInstance->Close();
  ASSERT_EQ(CMidiConsole::m_pInstance, nullptr);
  g_Properties->SetPropertyValue_bool(83, true);
  ASSERT_TRUE(score->IsWindowVisible());
  score->OnTimer(COrkenna4View::kStartUpTimer);
  CMidiConsole* console = CMidiConsole::m_pInstance;
  ASSERT_NE(console, nullptr);
  EXPECT_EQ(console->GetMidi(), doc->GetMidi());
  EXPECT_TRUE(console->IsWindowVisible());
  plat::Rect desk;
  ASSERT_TRUE(plat::Window::desktopWorkArea(&desk));
  CRect at;
  console->GetWindowRect(&at);
  EXPECT_EQ(at.right, int(desk.origin.x + desk.size.width));
  EXPECT_EQ(at.top, int(desk.origin.y));
  // Run again, the step keeps the console that shows this document.
  score->OnTimer(COrkenna4View::kStartUpTimer);
  EXPECT_EQ(CMidiConsole::m_pInstance, console);
  console->Close();
  EXPECT_EQ(CMidiConsole::m_pInstance, nullptr);
}
