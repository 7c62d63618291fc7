// Time for one insertion click in a long score: a dense part of two staves
// (beamed eighths and chords, slurs, ties, dynamics, lyrics) of about a
// hundred pages; with the quarter note chosen on the palette, a click on a
// free place of a bar on the first page inserts the note through the editing
// controller (one undoable step), the part's pages are broken again, and
// what the view then paints is drawn: the bands of the visible 800 x 600
// area the click changed (as the score window invalidates them), or the
// whole area when the controller cannot name them. The undo that restores
// the bar for the next round is not timed. The target: within 16 ms (one
// screen frame at 60 Hz).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "bench/BenchScore.h"
#include "editing/CScoreContext.h"
#include "editing/IScoreEditorView.h"
#include "framework/drawing/tests/DrawingCanvas.h"
#include "layout/CLaidOutFactory.h"
#include "layout/CQVFStaff.h"
#include "layout/CQVFSystem.h"
#include "layout/ScorePdfPrinting.h"
#include "operations/CUndoManager.h"
#include "platform/files/Bundle.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "services/ApplicationProperties.h"
#include "services/CGProperties.h"

namespace {

const int kBars = 2400;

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
  Bench() : op(&doc, &undo, &doc.m_Generator) {
    plat::SetApplicationFolder(ORKENNA_APP_DIR);
    BuildApplicationProperties(&properties);
    g_Properties.SetOwner(&properties);
    CLaidOutFactory::Install();
    doc.m_pScore = &score;
    undo.SetDocument(&doc);
    BuildScore(score, doc, 2, kBars);
    MeasureScoreTexts(score);
    score.RearrangePages(nullptr);
    score.CreateAllChunkRectangles();
    context = new CScoreContext(&score, &op, &view);
    context->SetZoom(1.0);
    // Laid out a second time, as a loaded score is (the second pass settles
    // what the first one moved), so that the first click meets the layout
    // every later one meets and does not re-break every page.
    context->RearrangePages();
    thePal.Flags(PAL_TOOL_MODES, PAL_INSERT_MODE);
    if (!thePal.IsChecked(16403)) thePal.UpdateCommandsState(16403);
    click = FreePlace();
  }
  ~Bench() {
    delete context;
    g_Properties.SetOwner(nullptr);
  }
  // The zoomed point on the middle line of the first staff, in the widest
  // free stretch of the first bar of the first line.
  CPoint FreePlace() {
    context->SetCurrentPosition(0, 0, 0);
    context->Validate();
    CQVFStaff* staff = context->GetSystem()->GetStaffOfNum(0);
    CMeasure* measure = staff->GetFirstMeasure();
    const int target = 30500;  // after the last eighth at 28300
    const CRect& r = staff->GetRect();
    int x = r.left, best = 1 << 30;
    for (int px = r.left; px < r.right; ++px) {
      CMeasure* m = nullptr;
      int offset = 0;
      if (!staff->FindMeasureForScreenX(px, m, offset, false) || m != measure) continue;
      const int d = std::abs(measure->ScreenToLogical(offset) - target);
      if (d < best) {
        best = d;
        x = px;
      }
    }
    CScoreDC* dc = context->GetScoreDC();
    dc->SetCurrentStaff(staff);
    return CPoint(static_cast<int>(x * context->GetZoom() / 100), dc->GetScaledPosForPitch(0x80000 | 0x8004));
  }

  IPropertiesOwner properties;
  BenchDocument doc;
  CScore score;
  CUndoManager undo;
  CScoreOperator op;
  BenchView view;
  CScoreContext* context = nullptr;
  CPoint click;
};

// The timed work of one round, kept out of line so that an instruction count
// can be taken of it alone, the program run as
//   valgrind --tool=callgrind --toggle-collect='*ClickAndRedraw*'
//     bench/bench_note_insertion --benchmark_min_time=0.001
//     --benchmark_repetitions=3
// The first click after the score is made chooses the voice order of every
// later bar afresh; the clicks after it meet the orders chosen then, as a
// user's every click after the first does: the count of one repetition
// alone gives the first click, and the three less it, halved, a later one.
// Answers how many rows of the area were painted.
[[gnu::noinline]] int ClickAndRedraw(Bench& b, DrawingCanvas& canvas, const CRect& area) {
  // The score window's steps: the click and the release, each noting what
  // it changed on the screen.
  std::vector<CRect> bands, released;
  b.context->NoteScreenBeforeEdit(&area);
  b.context->LButtonClick(b.click, 0);
  bool partial = b.context->TakeChangedBands(bands, &area);
  b.context->NoteScreenBeforeEdit(&area);
  b.context->LButtonUp(b.click);
  partial = b.context->TakeChangedBands(released, &area) && partial;
  bands.insert(bands.end(), released.begin(), released.end());
  // The window then paints the bounds of its update area, clipped to it.
  CRect update = area;
  if (partial) {
    CRect bounds(0, 0, 0, 0);
    for (const CRect& band : bands) bounds.UnionRect(&bounds, &band);
    if (!update.IntersectRect(&area, &bounds)) return 0;
  }
  CDC& dc = canvas.dc();
  dc.IntersectClipRect(&update);
  b.context->DrawScore(&dc, update);
  dc.SelectClipRgn(nullptr);
  return update.Height();
}

void BM_InsertANoteByClickThenRelayoutAndRedraw(benchmark::State& state) {
  static Bench* bench = new Bench;
  Bench& b = *bench;
  DrawingCanvas canvas(800, 600);
  const CPoint origin = b.context->GetCurrentPageOrigin(true);
  canvas.dc().SetViewportOrg(-origin.x, -origin.y);
  const CRect area(origin.x, origin.y, origin.x + 800, origin.y + 600);
  int inserted = 0;
  long long rows = 0;
  for (auto _ : state) {
    const int before = b.undo.GetUndoStackLength();
    rows += ClickAndRedraw(b, canvas, area);
    state.PauseTiming();
    if (b.undo.GetUndoStackLength() > before) {
      ++inserted;
      b.undo.Undo();
      b.context->RearrangePages();
    }
    state.ResumeTiming();
  }
  state.counters["pages"] = b.score.GetPart(0)->GetNumberOfPages();
  state.counters["inserted"] = inserted;
  // The rows of the 600 painted after a click, on average.
  state.counters["painted_rows"] = state.iterations() > 0 ? double(rows) / double(state.iterations()) : 0.0;
}
BENCHMARK(BM_InsertANoteByClickThenRelayoutAndRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
