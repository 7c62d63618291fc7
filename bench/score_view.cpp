// Time to paint the score view: one full page of a dense score (four
// staves, beamed eighths and chords, slurs, ties, dynamics, lyrics) drawn by
// the view's editing controller into an image surface of the page's size at
// 100 % and at 200 %, and one scroll step: the visible 800 x 600 area moved
// down by a line and drawn again. The targets: a page within 8 ms, a
// scroll step within 16 ms (one screen frame at 60 Hz). Besides, the hit
// rectangles of every symbol of a long score (two staves by 2,400 bars, about
// 120 pages) made for the first time, as opening a score makes them: a score
// newly built and broken into pages outside the time for each run.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/BenchScore.h"
#include "editing/CScoreContext.h"
#include "editing/CScrollZoomView.h"
#include "editing/IScoreEditorView.h"
#include "framework/drawing/tests/DrawingCanvas.h"
#include "layout/CLaidOutFactory.h"
#include "layout/ScorePdfPrinting.h"
#include "platform/files/Bundle.h"
#include "services/ApplicationProperties.h"
#include "services/CGProperties.h"

namespace {

class BenchView : public IScoreEditorView {
 public:
  void SetEditorTimer(UINT, UINT) override {}
  void KillEditorTimer(UINT) override {}
  CDC* GetEditorDC() override { return nullptr; }
  CETextStyleMgr* GetEditorTextStyles() override { return nullptr; }
  CDC* GetDrawingContext() override { return nullptr; }
  void ReleaseDrawingContext(CDC*) override {}
  void InvalidateView() override {}
  void UpdateAllViews() override {}
};

struct Bench {
  Bench() {
    // The music font lives in the application folder.
    plat::SetApplicationFolder(ORKENNA_APP_DIR);
    BuildApplicationProperties(&properties);
    g_Properties.SetOwner(&properties);
    CLaidOutFactory::Install();
    doc.m_pScore = &score;
    BuildScore(score, doc, 4, 40);
    MeasureScoreTexts(score);
    score.RearrangePages(nullptr);
    score.CreateAllChunkRectangles();
    context = new CScoreContext(&score, nullptr, &view);
  }
  ~Bench() {
    delete context;
    g_Properties.SetOwner(nullptr);
  }
  // The view's zoom for a percentage, as the zoom commands set it.
  void SetPercent(int percent) {
    context->SetZoom(percent / CScrollZoomView::GetZoomFactor());
    context->Validate();
  }

  IPropertiesOwner properties;
  BenchDocument doc;
  CScore score;
  BenchView view;
  CScoreContext* context = nullptr;
};

Bench& TheBench() {
  static Bench bench;
  return bench;
}

void BM_DrawOnePage(benchmark::State& state) {
  Bench& b = TheBench();
  b.SetPercent(int(state.range(0)));
  const CSize page = b.context->GetCurrentPageDimension();
  const int w = int(page.cx * b.context->GetZoom() / 100), h = int(page.cy * b.context->GetZoom() / 100);
  DrawingCanvas canvas(w, h);
  const CPoint origin = b.context->GetCurrentPageOrigin(true);
  canvas.dc().SetViewportOrg(-origin.x, -origin.y);
  CRect clip(origin.x, origin.y, origin.x + w, origin.y + h);
  for (auto _ : state) b.context->DrawScore(&canvas.dc(), clip);
  state.SetLabel(std::to_string(w) + " x " + std::to_string(h) + " px");
}
BENCHMARK(BM_DrawOnePage)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_ScrollStep(benchmark::State& state) {
  Bench& b = TheBench();
  b.SetPercent(100);
  const int line = int(b.context->GetZoom() * 36);
  DrawingCanvas canvas(800, 600);
  int y = 0;
  for (auto _ : state) {
    y = (y + line) % 600;
    canvas.dc().SetViewportOrg(0, -y);
    CRect clip(0, y, 800, y + 600);
    b.context->DrawScore(&canvas.dc(), clip);
  }
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond);

void BM_HitRectanglesOfALongScore(benchmark::State& state) {
  TheBench();  // the application folder, properties and layout are set up
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<BenchDocument>();
    auto score = std::make_unique<CScore>();
    doc->m_pScore = score.get();
    BuildScore(*score, *doc, 2, 2400);
    MeasureScoreTexts(*score);
    score->RearrangePages(nullptr);
    state.ResumeTiming();
    score->CreateAllChunkRectangles();
    state.PauseTiming();
    state.counters["rects"] = score->GetStaffRects().GetCapacity() - score->GetStaffRects().GetFreeCount();
    score.reset();
    doc.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_HitRectanglesOfALongScore)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
